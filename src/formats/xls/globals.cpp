/*
 * Reads the workbook's opening substream from its BOF to its EOF and notes where the records
 * needed later sit. The first record decides whether the stream can be read at all; after that one
 * loop keeps each record and sorts it by type. Positions are kept as indexes into the record list,
 * so that list must not be reordered. The records are views, so the stream has to outlive the
 * result.
 */
#include "formats/xls/globals.h"

#include "formats/xls/biff_strings.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

namespace nupera::xls {
namespace {

constexpr uint16_t kBiff8Version = 0x0600;
constexpr uint16_t kGlobalsSubstream = 0x0005;

bool isOlderBof(uint16_t type) { return type == 0x0009 || type == 0x0209 || type == 0x0409; }

void checkBof(const Record& bof)
{
    // Older files use other BOF numbers. Testing for them first reports them as too old rather
    // than as damaged.
    if (isOlderBof(bof.type))
        throwFormatTooOld();
    // The version and the substream kind take two bytes each, so four bytes must be there before
    // either is read.
    if (bof.type != record_type::kBof || bof.size < 4)
        throwDamaged(QStringLiteral("ブックの先頭に BOF レコードがありません"));
    if (readU16(bof.payload) != kBiff8Version)
        throwFormatTooOld();
    if (readU16(bof.payload + 2) != kGlobalsSubstream)
        throwDamaged(QStringLiteral("ブックの先頭がブック全体の設定ではありません"));
}

void readBoundSheet(Globals& globals, const Record& record, size_t index)
{
    // The fixed part takes six bytes, and the name that follows needs at least its length and
    // flags: 6 + 2 = 8.
    if (record.size < 8)
        throwDamaged(QStringLiteral("シートの見出しレコードが短すぎます"));
    SheetEntry sheet;
    sheet.position = readU32(record.payload);
    sheet.type = readU8(record.payload + 5);
    uint32_t offset = 6;
    sheet.name = readUnicodeString(record.payload, record.size, offset, true);
    sheet.boundSheetRecord = index;
    globals.sheets.push_back(std::move(sheet));
}

void readFormat(Globals& globals, const Record& record)
{
    if (record.size < 5)
        return;  // a format we cannot read shows its numbers as plain numbers
    uint32_t offset = 2;
    // When an index is defined twice, the later code replaces the earlier one.
    globals.formats.insert(readU16(record.payload), readUnicodeString(record.payload, record.size, offset, false));
}

}  // namespace

void throwFormatTooOld()
{
    throw Error(ErrorCode::WorkbookFormatTooOld,
                QStringLiteral("このブックは Excel 95 以前の古い形式のため読み込めません。"
                               "表計算ソフトで開き、「Excel 97-2003 ブック」として保存し直してから指定して下さい。"));
}

Globals parseGlobals(const QByteArray& stream)
{
    Globals globals;
    RecordReader reader(stream, 0, static_cast<uint32_t>(stream.size()));
    Record record;
    if (!reader.next(record))
        throwDamaged(QStringLiteral("Workbook ストリームが空です"));
    checkBof(record);
    // The BOF takes index 0, so the indexes noted in the loop match the substream from its start.
    globals.records.push_back(record);
    bool ended = false;
    // The flag is tested first, so the reader stops at the EOF and `record` still holds it when
    // the end position is taken below.
    while (!ended && reader.next(record)) {
        const size_t index = globals.records.size();
        globals.records.push_back(record);
        switch (record.type) {
        // Stops at once, because the contents after this record are encrypted.
        case record_type::kFilePass:
            throw Error(ErrorCode::WorkbookPasswordProtected,
                        QStringLiteral("このブックはパスワードで保護（暗号化）されているため読み込めません。"
                                       "表計算ソフトでパスワードを解除して保存し直してから指定して下さい。"));
        case record_type::kDateMode:
            globals.dates1904 = record.size >= 2 && readU16(record.payload) == 1;
            break;
        case record_type::kFont:
            globals.fontRecords.push_back(index);
            break;
        case record_type::kXf:
            globals.xfRecords.push_back(index);
            break;
        case record_type::kFormat:
            readFormat(globals, record);
            break;
        case record_type::kBoundSheet:
            readBoundSheet(globals, record, index);
            break;
        case record_type::kSst:
            // Only the first string table counts; a later one is kept in the record list but
            // otherwise ignored.
            if (!globals.sst) {
                globals.sst = ContinuedRecord{record, {record}};
                globals.sstFirstRecord = globals.sstLastRecord = index;
            }
            break;
        case record_type::kContinue:
            // A CONTINUE belongs to the string table only when it directly follows the last piece.
            // With the table at 40, records 41 and 42 extend it in turn, but a CONTINUE at 50
            // after some other record does not.
            if (globals.sstLastRecord && *globals.sstLastRecord == index - 1) {
                globals.sst->pieces.push_back(record);
                globals.sstLastRecord = index;
            }
            break;
        case record_type::kExtSst:
            globals.extSstRecord = index;
            break;
        case record_type::kEof:
            globals.eofRecord = index;
            ended = true;
            break;
        default:
            break;
        }
    }
    if (!ended)
        throwDamaged(QStringLiteral("ブック全体の設定の終わり（EOF）がありません"));
    globals.end = record.end();
    return globals;
}

}  // namespace nupera::xls
