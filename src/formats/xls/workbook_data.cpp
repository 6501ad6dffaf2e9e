#include "formats/xls/workbook_data.h"

#include "formats/cell/cell_text.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/sheet_writer.h"
#include "formats/xls/workbook_stream.h"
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

SheetSlot& WorkbookData::worksheet(int index, int spareCellsPerRow)
{
    SheetSlot& slot = sheets[worksheets[static_cast<size_t>(index)]];
    if (!slot.parsed) {
        // Scanned again, this time keeping the records: the walk at the open
        // found the sheet whole, and the stream has not changed since.
        slot.cells = scanSheet(stream, slot.entry.position, SheetScan::Records, slot.cells.recordCount);
        parseCells(slot.cells, spareCellsPerRow);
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
        const cell::DateStyle style = formats.dateStyle(cell.xf);
        if (style.isDate()) {
            QString date = cell::dateText(cell.number, globals.dates1904, style);
            if (!date.isEmpty())
                return date;
        }
        return cell::numberText(cell.number);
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
        const QString text = cell::errorText(cell.code);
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
// Lends the new stream's writer to the compound file's tree while it is written.
class StreamSource {
public:
    StreamSource(CompoundEntry& entry, StreamWriter writer) : m_entry(entry) { m_entry.writer = std::move(writer); }
    ~StreamSource() { m_entry.writer = nullptr; }
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

private:
    CompoundEntry& m_entry;
};
}  // namespace

void WorkbookData::writeTo(int fd)
{
    // The save needs none of them, and the new stream is the largest thing the run holds.
    strings.releaseDecoded();
    const PlannedStream planned(*this);
    CompoundEntry* entry = file.findRootStream(streamName);
    const StreamSource source(
        *entry, [&planned](const std::function<void(const char*, size_t)>& write) { planned.writeTo(write); });
    file.writeTo(fd);
}

}  // namespace nupera::xls
