#pragma once

// The parser's handler that reads the <si> items of a shared string table:
// an item's text is its runs' text without phonetic runs, and a rich item
// (one with runs) is told from a plain one. Several readers, each over one
// piece of the part, may share one count of the items, so that the bound on
// them holds for the whole table.

#include "formats/xlsx/item_texts.h"
#include "formats/xlsx/xml_reader.h"

#include <QString>

#include <atomic>

namespace nupera::xlsx {

[[noreturn]] void throwTooManySharedStrings(qsizetype mostItems);

// The root's count attribute as a number; -1 when it is absent, 0 when it is no number.
qint64 countAttribute(const XmlStart& start, QLatin1String name);

class SharedStringReader final : public XmlHandler {
public:
    ReadItems items;
    XmlStart root;
    qsizetype rootEndBegin = -1;

    SharedStringReader(qsizetype mostItems, std::atomic<qsizetype>& itemsCounted)
        : m_mostItems(mostItems),
          m_counted(itemsCounted)
    {
    }

    void start(const XmlStart& element) override;
    void end(const XmlName& name, qsizetype begin, qsizetype end) override;
    void text(const QString& text) override;

private:
    qsizetype m_mostItems;
    std::atomic<qsizetype>& m_counted;
    int m_depth = 0;
    bool m_inItem = false;
    bool m_inText = false;
    bool m_rich = false;
    int m_skipping = 0;
    QString m_item;
};

}  // namespace nupera::xlsx
