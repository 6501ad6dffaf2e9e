#include "formats/xls/workbook_data.h"

#include "formats/xls/byte_io.h"
#include "formats/xls/cell_text.h"
#include "formats/xls/sheet_writer.h"
#include "formats/xls/xls_errors.h"

#include <algorithm>

namespace nupera::xls {
namespace {

constexpr qint64 kMaxWorkbookBytes = 512LL * 1024 * 1024;
constexpr uint16_t kWorksheetSubstream = 0x0010;

void countValues(SheetSlot& slot)
{
    slot.rowValues.assign(slot.cells.rows.size(), 0);
    for (size_t r = 0; r < slot.cells.rows.size(); ++r) {
        for (const Cell& cell : slot.cells.rows[r].cells) {
            if (!cell.hasValue())
                continue;
            ++slot.rowValues[r];
            ++slot.columnValues[cell.column];
            slot.lastRow = static_cast<int>(r) + 1;
        }
    }
}

// Sheets are walked in the order of their positions and may not overlap, so
// that a file naming one sheet many times cannot make the work grow past
// its own size.
void scanSheets(WorkbookData& book)
{
    const std::vector<SheetEntry>& entries = book.globals.sheets;
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return entries[a].position < entries[b].position; });
    book.sheets.resize(entries.size());
    uint32_t cursor = book.globals.end;
    for (size_t index : order) {
        const SheetEntry& entry = entries[index];
        SheetSlot& slot = book.sheets[index];
        slot.entry = entry;
        if (entry.position < cursor || entry.position >= static_cast<uint32_t>(book.stream.size()))
            throwDamaged(
                QStringLiteral("シート「%1」の位置がストリームの外か、他のシートと重なっています").arg(entry.name));
        if (entry.type == 0) {
            slot.cells = scanSheet(book.stream, entry.position, SheetScan::Extent);
            slot.scanned = true;
            slot.isWorksheet = slot.cells.substreamType == kWorksheetSubstream && !slot.cells.isDialog;
        } else {
            // Charts, macro sheets and modules are copied as they are; one that
            // cannot be walked is copied up to the next sheet.
            try {
                slot.cells = scanSheet(book.stream, entry.position, SheetScan::Extent);
                slot.scanned = true;
            } catch (const Error&) {
                slot.scanned = false;
            }
        }
        cursor = slot.scanned ? slot.cells.end : entry.position + 1;
        if (slot.scanned)
            book.formats.noteReferencedXf(slot.cells.highestXf);
    }
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i].isWorksheet)
            book.worksheets.push_back(i);
}

}  // namespace

void checkWorkbookSize(qint64 size)
{
    if (size > kMaxWorkbookBytes)
        throw Error(
            ErrorCode::WorkbookTooLarge,
            QStringLiteral("ブックが大きすぎます（%1 MB）。扱えるのは 512 MB までです。").arg(size / (1024 * 1024)));
}

std::unique_ptr<WorkbookData> WorkbookData::parse(CompoundFile file, const QString& path, bool fromBytes)
{
    auto book = std::make_unique<WorkbookData>();
    book->path = path;
    book->fromBytes = fromBytes;
    book->file = std::move(file);
    // Excel 95 and before wrote a "Book" stream; a few writers put BIFF8 in one
    // all the same, so its BOF decides.
    CompoundEntry* workbook = book->file.findRootStream(QStringLiteral("Workbook"));
    if (workbook == nullptr)
        workbook = book->file.findRootStream(QStringLiteral("Book"));
    if (workbook == nullptr && book->file.findRootStream(QStringLiteral("EncryptionInfo")) != nullptr &&
        book->file.findRootStream(QStringLiteral("EncryptedPackage")) != nullptr)
        // An encrypted .xlsx or .xlsm: Office wraps the whole package in a compound file.
        throw Error(ErrorCode::WorkbookPasswordProtected,
                    QStringLiteral("このブックはパスワードで保護（暗号化）されているため読み込めません。"
                                   "表計算ソフトでパスワードを解除して保存し直してから指定して下さい。"));
    if (workbook == nullptr) {
        throw Error(ErrorCode::NoWorkbookStream,
                    QStringLiteral("ファイルの中にブックのデータ（Workbook ストリーム）がありません。"
                                   "Excel 97-2003 ブック（.xls）を指定して下さい。"));
    }
    book->streamName = workbook->name;
    book->stream = std::move(workbook->data);
    workbook->data.clear();
    book->globals = parseGlobals(book->stream);
    if (book->globals.sst)
        book->strings.parse(*book->globals.sst);
    book->formats = FormatTable(book->globals);
    scanSheets(*book);
    return book;
}

SheetSlot& WorkbookData::worksheet(int index)
{
    SheetSlot& slot = sheets[worksheets[static_cast<size_t>(index)]];
    if (!slot.parsed) {
        // Scanned again, this time keeping the records: the walk at the open
        // found the sheet whole, and the stream has not changed since.
        slot.cells = scanSheet(stream, slot.entry.position, SheetScan::Records);
        parseCells(slot.cells);
        dropCellTableRecords(slot.cells);
        countValues(slot);
        slot.parsed = true;
    }
    return slot;
}

QString WorkbookData::cellText(const SheetSlot& slot, const Cell& cell) const
{
    switch (cell.kind) {
    case CellKind::Blank:
        return {};
    case CellKind::Number:
    case CellKind::FormulaNumber: {
        const DateStyle style = formats.dateStyle(cell.xf);
        if (style.isDate()) {
            QString date = dateText(cell.number, globals.dates1904, style);
            if (!date.isEmpty())
                return date;
        }
        return numberText(cell.number);
    }
    case CellKind::SharedString:
        return strings.at(cell.sstIndex);
    case CellKind::InlineString:
    case CellKind::FormulaString:
        return cell.sstIndex < slot.cells.texts.size() ? slot.cells.texts[cell.sstIndex] : QString();
    case CellKind::Boolean:
    case CellKind::FormulaBoolean:
        return cell.code ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Error:
    case CellKind::FormulaError: {
        const QString text = errorText(cell.code);
        return text.isEmpty() ? QStringLiteral("#N/A") : text;
    }
    }
    return {};
}

ValueKind WorkbookData::cellKind(const Cell& cell) const
{
    switch (cell.kind) {
    case CellKind::Blank:
        return ValueKind::Empty;
    case CellKind::Number:
    case CellKind::FormulaNumber:
        return ValueKind::Number;
    case CellKind::SharedString:
    case CellKind::InlineString:
    case CellKind::FormulaString:
        return ValueKind::Text;
    case CellKind::Boolean:
    case CellKind::FormulaBoolean:
        return ValueKind::Boolean;
    case CellKind::Error:
    case CellKind::FormulaError:
        return ValueKind::Error;
    }
    return ValueKind::Empty;
}

namespace {

struct GlobalsLayout {
    std::vector<uint32_t> boundSheetAt;  // by sheet, position of its BOUNDSHEET8 in bytes
};

// Appends to `out`, which the caller has sized for the whole stream.
GlobalsLayout writeGlobals(WorkbookData& book, QByteArray& out)
{
    const Globals& globals = book.globals;
    const bool rewriteStrings = book.strings.isModified();
    GlobalsLayout layout;
    layout.boundSheetAt.assign(book.sheets.size(), 0);
    std::vector<int> sheetOfRecord(globals.records.size(), -1);
    for (size_t s = 0; s < globals.sheets.size(); ++s)
        sheetOfRecord[globals.sheets[s].boundSheetRecord] = static_cast<int>(s);

    uint32_t sstAt = 0;
    for (size_t i = 0; i < globals.records.size(); ++i) {
        const Record& record = globals.records[i];
        if (rewriteStrings && globals.sstFirstRecord && i >= *globals.sstFirstRecord && i <= *globals.sstLastRecord) {
            if (i == *globals.sstFirstRecord) {
                sstAt = static_cast<uint32_t>(out.size());
                book.strings.appendTo(out, book.stream);
            }
            continue;
        }
        if (rewriteStrings && globals.extSstRecord && i == *globals.extSstRecord && globals.sstFirstRecord) {
            out.append(book.strings.serializeExtSst(sstAt));
            continue;
        }
        if (rewriteStrings && !book.strings.existedInFile() && i == globals.eofRecord) {
            sstAt = static_cast<uint32_t>(out.size());
            book.strings.appendTo(out, book.stream);
            out.append(book.strings.serializeExtSst(sstAt));
        }
        if (sheetOfRecord[i] >= 0)
            layout.boundSheetAt[static_cast<size_t>(sheetOfRecord[i])] = static_cast<uint32_t>(out.size());
        out.append(book.stream.constData() + record.offset, kRecordHeaderSize + record.size);
        if (!globals.fontRecords.empty() && i == globals.fontRecords.back())
            out.append(book.formats.newFontRecords());
        if (!globals.xfRecords.empty() && i == globals.xfRecords.back())
            out.append(book.formats.newXfRecords());
    }
    return layout;
}

QByteArray assembleStream(WorkbookData& book)
{
    // One buffer for the whole stream, reserved generously (edited sheets may
    // grow; pages the stream does not fill are never touched), so that no
    // part of it is copied again on the way.
    QByteArray out;
    out.reserve(2 * book.stream.size() + book.strings.appendedSizeAtMost() + 65536);
    const GlobalsLayout globalsLayout = writeGlobals(book, out);

    const std::vector<SheetSlot>& sheets = book.sheets;
    std::vector<size_t> order(sheets.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sheets[a].entry.position < sheets[b].entry.position; });

    const QByteArray& stream = book.stream;
    std::vector<uint32_t> newPosition(sheets.size(), 0);
    uint32_t cursor = book.globals.end;
    for (size_t k = 0; k < order.size(); ++k) {
        const SheetSlot& slot = sheets[order[k]];
        if (slot.entry.position < cursor)
            throwDamaged(QStringLiteral("シート「%1」の位置が他のシートと重なっています").arg(slot.entry.name));
        out.append(stream.constData() + cursor, slot.entry.position - cursor);
        newPosition[order[k]] = static_cast<uint32_t>(out.size());
        if (slot.edited) {
            appendEditedSheet(out, stream, slot.cells);
            cursor = slot.cells.end;
        } else if (slot.scanned) {
            appendMovedSheet(out, stream, slot.cells);
            cursor = slot.cells.end;
        } else {
            const uint32_t next =
                k + 1 < order.size() ? sheets[order[k + 1]].entry.position : static_cast<uint32_t>(stream.size());
            out.append(stream.constData() + slot.entry.position, next - slot.entry.position);
            cursor = next;
        }
    }
    out.append(stream.constData() + cursor, stream.size() - cursor);
    for (size_t s = 0; s < sheets.size(); ++s)
        writeU32(out.data() + globalsLayout.boundSheetAt[s] + kRecordHeaderSize, newPosition[s]);
    return out;
}

// Lends the new stream to the compound file's tree while it is written.
class LentStream {
public:
    LentStream(CompoundEntry& entry, QByteArray bytes) : m_entry(entry) { m_entry.data = std::move(bytes); }
    ~LentStream() { m_entry.data = QByteArray(); }
    LentStream(const LentStream&) = delete;
    LentStream& operator=(const LentStream&) = delete;

private:
    CompoundEntry& m_entry;
};

}  // namespace

void WorkbookData::writeTo(int fd)
{
    // The save needs none of them, and the new stream is the largest thing the run holds.
    strings.releaseDecoded();
    CompoundEntry* entry = file.findRootStream(streamName);
    LentStream lent(*entry, assembleStream(*this));
    file.writeTo(fd);
}

}  // namespace nupera::xls
