#include "formats/xls/workbook_stream.h"

#include "formats/xls/byte_io.h"
#include "formats/xls/sheet_writer.h"
#include "formats/xls/xls_errors.h"

#include <algorithm>

namespace nupera::xls {
namespace {

struct GlobalsLayout {
    std::vector<uint32_t> boundSheetAt;  // by sheet, position of its BOUNDSHEET8 in bytes
};

// Appends the globals record by record, replacing or inserting only what the edits require, and
// returns where each BOUNDSHEET8 landed. The sheet positions inside those records are still the
// old ones; the constructor overwrites them once the new ones are known.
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
        // The string table may span several records. The whole new table goes out at the first of
        // them and the rest are skipped, otherwise old pieces would follow the new table.
        if (rewriteStrings && globals.sstFirstRecord && i >= *globals.sstFirstRecord && i <= *globals.sstLastRecord) {
            if (i == *globals.sstFirstRecord) {
                sstAt = static_cast<uint32_t>(out.size());
                book.strings.appendTo(out, book.stream);
            }
            continue;
        }
        // The index over the strings is built from sstAt, so it relies on the table having been
        // appended earlier in this loop.
        if (rewriteStrings && globals.extSstRecord && i == *globals.extSstRecord && globals.sstFirstRecord) {
            out.append(book.strings.serializeExtSst(sstAt));
            continue;
        }
        // A file that had no string table gets one just before the EOF record, which keeps it
        // inside the globals substream.
        if (rewriteStrings && !book.strings.existedInFile() && i == globals.eofRecord) {
            sstAt = static_cast<uint32_t>(out.size());
            book.strings.appendTo(out, book.stream);
            out.append(book.strings.serializeExtSst(sstAt));
        }
        // Noted before the append, so the offset points at the record's header and not past its
        // end.
        if (sheetOfRecord[i] >= 0)
            layout.boundSheetAt[static_cast<size_t>(sheetOfRecord[i])] = static_cast<uint32_t>(out.size());
        out.append(book.stream.constData() + record.offset, kRecordHeaderSize + record.size);
        // New fonts, and likewise new XFs below, follow the last existing one. Records refer to
        // them by index, so the existing numbers must not shift.
        if (!globals.fontRecords.empty() && i == globals.fontRecords.back())
            out.append(book.formats.newFontRecords());
        if (!globals.xfRecords.empty() && i == globals.xfRecords.back())
            out.append(book.formats.newXfRecords());
    }
    return layout;
}

}  // namespace

PlannedStream::PlannedStream(WorkbookData& book) : m_book(book)
{
    // The globals hold the string table, which may grow by the appended strings.
    m_globals.reserve(book.globals.end + book.strings.appendedSizeAtMost() + 65536);
    const GlobalsLayout globalsLayout = writeGlobals(book, m_globals);

    const std::vector<SheetSlot>& sheets = book.sheets;
    m_order.resize(sheets.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](size_t a, size_t b) { return sheets[a].entry.position < sheets[b].entry.position; });
    m_newPosition.assign(sheets.size(), 0);
    m_editedSheets.resize(sheets.size());
    m_copiedUpTo.assign(sheets.size(), 0);

    const QByteArray& stream = book.stream;
    auto position = static_cast<uint32_t>(m_globals.size());
    uint32_t cursor = book.globals.end;
    for (size_t k = 0; k < m_order.size(); ++k) {
        const size_t s = m_order[k];
        const SheetSlot& slot = sheets[s];
        if (slot.entry.position < cursor)
            throwDamaged(QStringLiteral("シート「%1」の位置が他のシートと重なっています").arg(slot.entry.name));
        position += slot.entry.position - cursor;
        m_newPosition[s] = position;
        if (slot.edited) {
            QByteArray& bytes = m_editedSheets[s];
            // Room for the sheet as it was and half again for the cells the
            // run added, so that megabytes of records are not copied each
            // time the buffer doubles; pages it never writes cost nothing.
            const uint32_t extent = slot.cells.end - slot.cells.begin;
            bytes.reserve(static_cast<qsizetype>(extent) + extent / 2 + 4096);
            // Laid out as if it began the stream, then its INDEX moved to where it goes.
            if (const std::optional<qsizetype> indexAt = appendEditedSheet(bytes, stream, slot.cells))
                moveIndexPositions(bytes.data() + *indexAt + kRecordHeaderSize,
                                   readU16(bytes.constData() + *indexAt + 2), position);
            position += static_cast<uint32_t>(bytes.size());
            cursor = slot.cells.end;
        } else if (slot.scanned) {
            position += slot.cells.end - slot.cells.begin;
            cursor = slot.cells.end;
        } else {
            const uint32_t next =
                k + 1 < m_order.size() ? sheets[m_order[k + 1]].entry.position : static_cast<uint32_t>(stream.size());
            position += next - slot.entry.position;
            cursor = next;
        }
        m_copiedUpTo[s] = cursor;
    }
    for (size_t s = 0; s < sheets.size(); ++s)
        writeU32(m_globals.data() + globalsLayout.boundSheetAt[s] + kRecordHeaderSize, m_newPosition[s]);
}

void PlannedStream::writeTo(const std::function<void(const char*, size_t)>& write) const
{
    const QByteArray& stream = m_book.stream;
    auto copy = [&](uint32_t from, uint32_t to) {
        if (to > from)
            write(stream.constData() + from, to - from);
    };
    write(m_globals.constData(), static_cast<size_t>(m_globals.size()));
    uint32_t cursor = m_book.globals.end;
    for (size_t s : m_order) {
        const SheetSlot& slot = m_book.sheets[s];
        // Bytes between sheets belong to no slot but were counted in the plan; leaving them out
        // would put every later sheet at the wrong position.
        copy(cursor, slot.entry.position);
        if (slot.edited)
            write(m_editedSheets[s].constData(), static_cast<size_t>(m_editedSheets[s].size()));
        else if (slot.scanned)
            writeMovedSheet(stream, slot.cells, m_newPosition[s], write);
        else
            copy(slot.entry.position, m_copiedUpTo[s]);
        cursor = m_copiedUpTo[s];
    }
    // Whatever follows the last sheet in the old stream is kept as well.
    copy(cursor, static_cast<uint32_t>(stream.size()));
}

}  // namespace nupera::xls
