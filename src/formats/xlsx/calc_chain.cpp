/*
 * Drops the entries of given cells from a calculation chain. It walks the entries in order,
 * tracking the sheet each one inherits, and collects edits against the original bytes, so whatever
 * needs no change stays byte for byte.
 */
#include "formats/xlsx/calc_chain.h"

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/start_tag.h"
#include "formats/xlsx/xml_reader.h"

namespace nupera::xlsx {

std::optional<QByteArray> calcChainWithout(const QByteArray& bytes, const CellsBySheet& cells, const QString& partName)
{
    const XmlElement root = parseXmlTree(bytes, partName);
    ByteSplice splice;
    int sheet = 0;            // the sheet of the entry read last
    int sheetBeforeKept = 0;  // the sheet a kept entry without i would now inherit
    bool anyKept = false;
    for (const XmlElement& entry : root.children) {
        if (entry.start.name.local != QLatin1String("c"))
            continue;
        const QString sheetText = entry.start.attribute(QLatin1String("i"));
        if (!sheetText.isNull())
            sheet = sheetText.toInt();
        const auto position = parseCellReference(entry.start.attribute(QLatin1String("r")));
        // An entry whose reference cannot be parsed is kept.
        if (position && cells.count({sheet, {position->row, position->column}})) {
            splice.replace(entry.start.begin, entry.end, {});
            continue;
        }
        // After a kept entry of sheet 1, removing one with i="2" would let a following entry
        // without i fall to sheet 1, so it gets i="2" itself.
        if (sheetText.isNull() && sheetBeforeKept != sheet)
            splice.replace(entry.start.begin, entry.start.tagEnd,
                           withAttribute(bytes.mid(entry.start.begin, entry.start.tagEnd - entry.start.begin), "i",
                                         QByteArray::number(sheet)));
        sheetBeforeKept = sheet;
        anyKept = true;
    }
    if (!anyKept)
        return std::nullopt;
    return splice.apply(bytes);
}

}  // namespace nupera::xlsx
