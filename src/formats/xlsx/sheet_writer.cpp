/*
 * Saves an edited sheet as its original bytes with the changes spliced in, so that what the edit
 * left alone is not written again. SheetParts cuts the original into byte ranges at row starts,
 * and part() gathers the edits of one range and returns them together with the original as a
 * source. What a part must know of rows outside it is worked out once, in SheetPlan, before any
 * part is made. Cells are written new, rewritten from their old start tag, or kept with at most
 * that tag and the formula replaced. Offsets count from the start of the whole original, and a
 * negative begin marks a row or cell that was not in it.
 */
#include "formats/xlsx/sheet_writer.h"

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/start_tag.h"
#include "formats/xlsx/xml_text.h"

#include <QLocale>

#include <algorithm>

namespace nupera::xlsx {
namespace {

// `<x …/>` as `<x …>`.
QByteArray asOpenTag(const QByteArray& tag)
{
    if (!tag.endsWith("/>"))
        return tag;
    QByteArray open = tag.chopped(2);
    // Spaces before the slash go too, so that none is left in front of the closing bracket.
    while (open.endsWith(' '))
        open.chop(1);
    return open + '>';
}

const char* typeAttribute(CellType type)
{
    switch (type) {
    case CellType::SharedString:
        return "s";
    case CellType::InlineString:
        return "inlineStr";
    case CellType::FormulaString:
        return "str";
    case CellType::Boolean:
        return "b";
    case CellType::Error:
        return "e";
    case CellType::Date:
        return "d";
    // Numbers and blanks carry no t: nullptr tells the callers to leave the attribute out, or to
    // take an old one away.
    case CellType::Blank:
    case CellType::Number:
        break;
    }
    return nullptr;
}

// The part's element names with its prefix, made once per save instead of
// once per written cell.
struct ElementNames {
    explicit ElementNames(const QString& prefix)
        : prefix(prefix),
          c(qualified(prefix, "c")),
          v(qualified(prefix, "v")),
          is(qualified(prefix, "is")),
          t(qualified(prefix, "t")),
          f(qualified(prefix, "f")),
          row(qualified(prefix, "row"))
    {
    }
    QString prefix;
    QByteArray c, v, is, t, f, row;
};

void appendElement(QByteArray& out, const QByteArray& name, QByteArrayView content)
{
    out.append('<').append(name).append('>').append(content).append("</").append(name).append('>');
}

void appendValueContent(QByteArray& out, const Cell& cell, const QString& text, const ElementNames& names)
{
    switch (cell.type) {
    // Nothing is added for a blank, and editedCell() takes the unchanged length as its sign to
    // write an empty element.
    case CellType::Blank:
        return;
    case CellType::Number:
        // The fewest digits that read back as the same double: 0.1 is written as 0.1, not with 17
        // digits.
        return appendElement(out, names.v, QByteArray::number(cell.number, 'g', QLocale::FloatingPointShortest));
    case CellType::SharedString:
        return appendElement(out, names.v, QByteArray::number(cell.sharedString()));
    case CellType::Boolean:
        return appendElement(out, names.v, cell.number != 0 ? "1" : "0");
    case CellType::Error:
    case CellType::Date:
    case CellType::FormulaString:
        // The reverse of reading, where the parser resolves the XML escapes first and
        // decodeXstring() comes after; the two steps cannot change places.
        return appendElement(out, names.v, escapeXml(encodeXstring(text)));
    case CellType::InlineString: {
        const QString stored = encodeXstring(text);
        out.append('<').append(names.is).append("><").append(names.t);
        // Judged on the text before XML escaping, which is the text a parser will see again.
        out.append(needsSpacePreserved(stored) ? " xml:space=\"preserve\">" : ">").append(escapeXml(stored));
        out.append("</").append(names.t).append("></").append(names.is).append('>');
        return;
    }
    }
}

// A cell the edit made: nothing of it was there before.
QByteArray newCellTag(const Cell& cell, int row, const ElementNames& names)
{
    QByteArray tag;
    tag.reserve(names.c.size() + 32);
    tag.append('<').append(names.c).append(" r=\"").append(cellReference(row, cell.column)).append('"');
    // Style 0 is what a cell without s is read as, so it is not written.
    if (cell.style != 0)
        tag.append(" s=\"").append(QByteArray::number(cell.style)).append('"');
    if (const char* type = typeAttribute(cell.type))
        tag.append(" t=\"").append(type).append('"');
    return tag.append('>');
}

// A cell that was there: its start tag keeps every attribute but those
// that follow from the new value.
QByteArray rewrittenCellTag(const QByteArray& original, const Cell& cell, int row)
{
    // The cell may have been self-closing and now gets a value. If it gets none, editedCell()
    // closes the tag again.
    QByteArray tag = asOpenTag(original.mid(cell.begin, cell.tagLength));
    tag = withAttribute(tag, "r", cellReference(row, cell.column));
    // Going back to style 0 has to remove the old s, or the cell would keep its former style.
    tag = cell.style != 0 ? withAttribute(tag, "s", QByteArray::number(cell.style)) : withoutAttribute(tag, "s");
    const char* type = typeAttribute(cell.type);
    // A shared string turned into a number must lose its t="s", or the number would be read as an
    // index into the shared strings.
    tag = type ? withAttribute(tag, "t", type) : withoutAttribute(tag, "t");
    // Metadata of the value or formula that was there.
    return withoutAttribute(withoutAttribute(tag, "cm"), "vm");
}

// Room for the value's elements and the end tag, so that a cell is written
// into one buffer: a save writes one for every edited cell.
qsizetype cellContentRoom(const QString& text, const ElementNames& names)
{
    constexpr qsizetype kMarkup = 48;  // brackets, slashes, xml:space, a number's digits
    constexpr qsizetype kUtf8BytesPerChar = 3;
    const qsizetype elementNames = 2 * (names.v.size() + names.is.size() + names.t.size()) + names.c.size();
    // One UTF-16 unit needs at most 3 bytes in UTF-8. Ten characters without a prefix give 9 + 48
    // + 30 = 87 bytes. Escapes can take more than this; the array then grows by itself.
    return elementNames + kMarkup + kUtf8BytesPerChar * text.size();
}

QByteArray editedCell(const QByteArray& original, const SheetCells& sheet, const Cell& cell, int row,
                      const ElementNames& names)
{
    QByteArray written = cell.begin >= 0 ? rewrittenCellTag(original, cell, row) : newCellTag(cell, row, names);
    const qsizetype tagSize = written.size();
    // The original is needed here because a cell may hold only the place of its text in it.
    const QString text = sheet.textOf(cell, original);
    written.reserve(tagSize + cellContentRoom(text, names));
    appendValueContent(written, cell, text, names);
    // No content was added, so the cell becomes an empty element that still carries its style.
    if (written.size() == tagSize)
        return asEmptyElement(written);
    return written.append("</").append(names.c).append('>');
}

QByteArray formulaElement(const Formula& formula, const ElementNames& names)
{
    const QByteArray& name = names.f;
    QByteArray tag = '<' + name + '>';
    if (!formula.type.isEmpty())
        tag = withAttribute(tag, "t", escapeXml(formula.type));
    if (!formula.ref.isEmpty())
        tag = withAttribute(tag, "ref", escapeXml(formula.ref));
    // A negative index means that the formula belongs to no shared group.
    if (formula.sharedIndex >= 0)
        tag = withAttribute(tag, "si", QByteArray::number(formula.sharedIndex));
    // A formula without text, as a follower in a shared group can be, is written as an empty
    // element with its attributes.
    if (formula.text.isEmpty())
        return asEmptyElement(tag);
    return tag + escapeXml(formula.text) + "</" + name + '>';
}

// A cell whose value stays: only its style or its formula's bytes change.
void writeKeptCell(const QByteArray& original, const Cell& cell, int row, const ElementNames& names, ByteSplice& splice)
{
    // Most cells of an edited row are neither: they cost nothing.
    if (!cell.hasReference || cell.styleChanged) {
        QByteArray tag = original.mid(cell.begin, cell.tagLength);
        if (!cell.hasReference)
            // Cells without r follow on from the one before, which may have moved.
            tag = withAttribute(tag, "r", cellReference(row, cell.column));
        if (cell.styleChanged)
            tag =
                cell.style != 0 ? withAttribute(tag, "s", QByteArray::number(cell.style)) : withoutAttribute(tag, "s");
        // A tag that comes out byte for byte the same adds no edit.
        if (QByteArrayView(tag) != QByteArrayView(original).sliced(cell.begin, cell.tagLength))
            splice.replace(cell.begin, cell.begin + cell.tagLength, tag);
    }
    // These bytes lie behind the start tag, so the two replacements in one cell do not overlap. A
    // formula without a place in the original has nothing to replace.
    if (cell.formula && cell.formula->rewritten && cell.formula->begin >= 0)
        splice.replace(cell.formula->begin, cell.formula->end, formulaElement(*cell.formula, names));
}

QByteArray spansCovering(const QString& spans, const Row& row)
{
    // The row must have cells. They are in column order, so the first and last give its extent,
    // and the old spans can only widen it: "1:3" with cells in columns 2 to 5 becomes "1:5".
    int first = row.cells.front().column, last = row.cells.back().column;
    for (const QString& range : spans.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList bounds = range.split(u':');
        // An entry that is not two parts around a colon gives an empty result, and rowTag() then
        // leaves the attribute as it was.
        if (bounds.size() != 2)
            return {};
        first = std::min(first, bounds[0].toInt());
        last = std::max(last, bounds[1].toInt());
    }
    const QByteArray covering = QByteArray::number(first) + ':' + QByteArray::number(last);
    return covering;
}

// The row's start tag with the attributes that follow from the edit.
QByteArray rowTag(const QByteArray& original, const Row& row, bool giveReference)
{
    QByteArray tag = original.mid(row.begin, row.tagEnd - row.begin);
    if (giveReference && !row.hasReference)
        tag = withAttribute(tag, "r", QByteArray::number(row.number));
    // An unchanged row keeps its spans, and spansCovering() may not be called for a row without
    // cells.
    if (row.changed && !row.cells.empty()) {
        const qsizetype spansAt = tag.indexOf("spans=");
        if (spansAt >= 0) {
            // The value may stand in single or double quotes, so its end is looked for with the
            // quote that opened it. It begins 7 bytes on: "spans=" and the quote.
            const char quote = tag[spansAt + 6];
            const qsizetype close = tag.indexOf(quote, spansAt + 7);
            const QString spans = QString::fromLatin1(tag.mid(spansAt + 7, close - spansAt - 7));
            const QByteArray covering = spansCovering(spans, row);
            if (!covering.isEmpty() && covering != spans.toLatin1() && !spans.contains(u' '))
                tag = withAttribute(tag, "spans", covering);
        }
    }
    return tag;
}

void writeEditedRow(const QByteArray& original, const SheetCells& sheet, const Row& row, const ElementNames& names, bool giveReference,
                    ByteSplice& splice)
{
    const QByteArray tag = rowTag(original, row, giveReference);
    // The parser reports the end of a self-closing row at the row's own begin.
    const bool selfClosing = row.endBegin == row.begin;
    QByteArray tail;  // cells after the last original one
    for (const Cell& cell : row.cells) {
        if (cell.begin < 0) {
            const QByteArray written = editedCell(original, sheet, cell, row.number, names);
            // A new cell goes in before the next cell that has bytes in the original. With B and E
            // there and C, D and F new, C and D are inserted at E's begin, while F finds none
            // after it and joins the tail.
            const auto next = std::find_if(&cell, row.cells.data() + row.cells.size(),
                                           [](const Cell& later) { return later.begin >= 0; });
            if (next == row.cells.data() + row.cells.size())
                tail += written;
            else
                splice.insert(next->begin, written);
        } else if (cell.valueChanged) {
            splice.replace(cell.begin, cell.end, editedCell(original, sheet, cell, row.number, names));
        } else {
            writeKeptCell(original, cell, row.number, names, splice);
        }
    }
    if (selfClosing) {
        // A self-closing row has no inside to insert into, so the whole element is replaced:
        // opened, filled with the new cells and closed. Without new cells just its tag is written.
        splice.replace(row.begin, row.end, tail.isEmpty() ? tag : asOpenTag(tag) + tail + "</" + names.row + '>');
        return;
    }
    if (QByteArrayView(tag) != QByteArrayView(original).sliced(row.begin, row.tagEnd - row.begin))
        splice.replace(row.begin, row.tagEnd, tag);
    // This place is before the row's extLst if it has one, and otherwise before its end tag.
    if (!tail.isEmpty())
        splice.insert(row.cellsEnd, tail);
}

QByteArray newRow(const QByteArray& original, const SheetCells& sheet, const Row& row, const ElementNames& names)
{
    const QByteArray& name = names.row;
    QByteArray cells;
    // The cells are made first, because whether there are any decides if the row is written as an
    // empty element.
    for (const Cell& cell : row.cells)
        cells += editedCell(original, sheet, cell, row.number, names);
    const QByteArray open = '<' + name + " r=\"" + QByteArray::number(row.number) + '"';
    return cells.isEmpty() ? open + "/>" : open + '>' + cells + "</" + name + '>';
}

QByteArray dimensionTag(const QByteArray& original, const SheetCells& sheet)
{
    QByteArray tag = original.mid(sheet.dimensionBegin, sheet.dimensionEnd - sheet.dimensionBegin);
    // Without an edited range the old bytes go back as they were.
    if (!sheet.editedRange)
        return tag;
    const qsizetype refAt = tag.indexOf("ref=");
    CellRange range = *sheet.editedRange;
    if (refAt >= 0) {
        const char quote = tag[refAt + 4];
        const qsizetype close = tag.indexOf(quote, refAt + 5);
        // The old range is widened, never narrowed: A1:C5 with edits in B2:E3 becomes A1:E5. If
        // the old ref cannot be read, the edited range stands alone.
        if (const auto old = parseRange(QString::fromLatin1(tag.mid(refAt + 5, close - refAt - 5)))) {
            range.first = {std::min(range.first.row, old->first.row), std::min(range.first.column, old->first.column)};
            range.last = {std::max(range.last.row, old->last.row), std::max(range.last.column, old->last.column)};
        }
    }
    // A range of one cell is written as B2, not B2:B2.
    const QByteArray ref = range.first.row == range.last.row && range.first.column == range.last.column
                               ? cellReference(range.first.row, range.first.column)
                               : cellReference(range.first.row, range.first.column) + ':' +
                                     cellReference(range.last.row, range.last.column);
    return withAttribute(tag, "ref", ref);
}

}  // namespace

// What the writing of each row needs to know of the others.
struct SheetPlan {
    explicit SheetPlan(const SheetCells& sheet)
        : names(sheet.prefix),
          anyNewRow(std::any_of(sheet.rows.begin(), sheet.rows.end(), [](const Row& row) { return row.begin < 0; })),
          nextOriginal(sheet.rows.size(), -1)
    {
        // Filled from the back, so that each entry can take over the one after it. Rows beginning
        // at 100, -1, -1, 300, -1 give 300, 300, 300, -1, -1: both new rows in the middle go in
        // before byte 300, and the last one goes after all original rows.
        for (size_t i = sheet.rows.size(); i-- > 1;)
            nextOriginal[i - 1] = sheet.rows[i].begin >= 0 ? sheet.rows[i].begin : nextOriginal[i];
    }
    ElementNames names;
    bool anyNewRow;
    // A new row goes before the next original row; -1: after the last.
    std::vector<qsizetype> nextOriginal;
};

namespace {

// The edits of rows [first, end) into `splice`, and in `tail` the new rows
// among them that come after the last original one.
void writeRows(const QByteArray& original, const SheetCells& sheet, const SheetPlan& plan, size_t first, size_t end,
               ByteSplice& splice, QByteArray& tail)
{
    for (size_t i = first; i < end; ++i) {
        const Row& row = sheet.rows[i];
        if (row.begin < 0) {
            // No original row follows, so there is no row start to insert at; writeTail() places
            // these rows before the end of sheetData.
            if (plan.nextOriginal[i] < 0)
                tail += newRow(original, sheet, row, plan.names);
            else
                splice.insert(plan.nextOriginal[i], newRow(original, sheet, row, plan.names));
        } else if (row.changed) {
            writeEditedRow(original, sheet, row, plan.names, plan.anyNewRow, splice);
        } else if (plan.anyNewRow && !row.hasReference) {
            // A row without r is numbered from the row before it, and a new row in between would
            // shift that count. Its number is therefore written out, even when the new row is in
            // another part.
            splice.replace(row.begin, row.tagEnd, rowTag(original, row, true));
        }
    }
}

void writeTail(const QByteArray& original, const SheetCells& sheet, const QByteArray& tail, ByteSplice& splice)
{
    if (tail.isEmpty())
        return;
    // With no end tag to insert before, the element is replaced by an opened one that holds the
    // new rows.
    if (sheet.sheetDataEndBegin == sheet.sheetDataBegin) {  // `<sheetData/>`
        const QByteArray tag = original.mid(sheet.sheetDataBegin, sheet.sheetDataTagEnd - sheet.sheetDataBegin);
        splice.replace(sheet.sheetDataBegin, sheet.sheetDataTagEnd,
                       asOpenTag(tag) + tail + "</" + qualified(sheet.prefix, "sheetData") + '>');
    } else {
        splice.insert(sheet.sheetDataEndBegin, tail);
    }
}

}  // namespace

SheetParts::SheetParts(const QByteArray& original, const SheetCells& sheet, qint64 partBytes, qint64 partedFrom)
    : m_original(original),
      m_sheet(sheet),
      m_plan(std::make_unique<SheetPlan>(sheet))
{
    // A part begins where an original row does; the first holds what comes
    // before the rows, the last what comes after them.
    Group group{0, 0, 0, original.size()};
    // With partBytes 100, a sheet of 400 bytes and rows at 50, 120, 170 and 260, the parts are 0
    // to 120, 120 to 260 and 260 to 400. They leave no gap and do not overlap. A sheet smaller
    // than partedFrom stays in one part, and a new row never begins one.
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        const qsizetype begin = sheet.rows[i].begin;
        if (original.size() >= partedFrom && begin >= 0 && begin - group.begin >= partBytes) {
            m_groups.push_back({group.firstRow, i, group.begin, begin});
            group = {i, i, begin, original.size()};
        }
    }
    m_groups.push_back({group.firstRow, sheet.rows.size(), group.begin, original.size()});
}

// Defined here, where SheetPlan is a complete type, as the unique_ptr needs in order to delete it.
SheetParts::~SheetParts() = default;

bool SheetParts::holds(const Group& group, qsizetype offset) const
{
    // An edit at the very end goes to the last part.
    return offset >= group.begin && (offset < group.end || group.end == m_original.size());
}

std::unique_ptr<EntrySource> SheetParts::part(size_t index) const
{
    // The edits in the order one pass over the whole sheet makes them: the
    // removed cells, the rows, the rows after the last, the dimension.
    const Group& group = m_groups.at(index);
    // The part gathers its edits in a splice of its own and only reads the shared plan.
    ByteSplice splice;
    for (const auto& [begin, end] : m_sheet.removedCells)
        if (holds(group, begin))
            splice.replace(begin, end, {});
    QByteArray tail;
    // Rows go by index and not by offset: a new row just before the next part's first row belongs
    // to this part, although it is inserted at this part's end.
    writeRows(m_original, m_sheet, *m_plan, group.firstRow, group.endRow, splice, tail);
    // Each later part begins with an original row, so new rows behind the last original one all
    // fall in the last part.
    if (index + 1 == m_groups.size())
        writeTail(m_original, m_sheet, tail, splice);
    // Skipped unless both ends of the dimension were found. It is placed by its offset, so just
    // one part writes it.
    if (m_sheet.dimensionBegin >= 0 && m_sheet.dimensionEnd > m_sheet.dimensionBegin &&
        holds(group, m_sheet.dimensionBegin))
        splice.replace(m_sheet.dimensionBegin, m_sheet.dimensionEnd, dimensionTag(m_original, m_sheet));
    return std::make_unique<SplicedBytes>(m_original, std::move(splice), group.begin, group.end);
}

}  // namespace nupera::xlsx
