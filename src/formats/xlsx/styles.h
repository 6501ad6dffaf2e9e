#pragma once

// The styles part (`styles.xml`): number formats, fonts and cell formats
// (`cellXfs`). Cell formats are shared, so an edit derives a new one from the
// cell's current format (and a new font from its font) and reuses it for every
// cell with the same combination, or an equal one the part already holds. Font colours are written as indexed colours,
// which share the numbering of the .xls palette: ColorIndex n is `indexed`
// n + 7; automatic stays automatic.

#include "formats/cell/cell_text.h"
#include "formats/xlsx/xml_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace nupera::xlsx {

inline constexpr int kTextNumberFormat = 49;  // the built-in "@"
// Excel's limit on cell formats; it repairs a workbook with more.
inline constexpr qsizetype kMaxCellFormats = 64000;

class Styles {
public:
    // A package without a styles part: the defaults every reader assumes.
    Styles();
    void parse(const QByteArray& bytes, const QString& partName);

    cell::DateStyle dateStyle(qsizetype xf) const;
    // ColorIndex 1 … 56 of an indexed font colour, 0 for automatic or any other.
    int colorIndex(qsizetype xf) const;
    bool hasTextFormat(qsizetype xf) const;

    // Throws ColorIndexInvalid outside 0 … 56, and TooManyCellFormats (with
    // nothing changed) when a new format would pass kMaxCellFormats.
    qsizetype withFontColor(qsizetype xf, int colorIndex);
    qsizetype withTextFormat(qsizetype xf);
    // A damaged file's cells may refer to formats past the list; they show
    // the default format, and so they must still after formats are appended.
    void noteReferencedXf(qsizetype xf) { m_highestReferencedXf = std::max(m_highestReferencedXf, xf); }

    bool isChanged() const { return m_xfs.size() > m_originalXfs || m_fonts.size() > m_originalFonts; }
    bool existed() const { return !m_bytes.isNull(); }
    QByteArray written(const QString& mainNamespace) const;

private:
    struct Font {
        QByteArray bytes;  // the <font> element as written
        int colorIndex = 0;
        int indexed = -1;                          // the indexed colour as written, -1 for none
        bool automatic = true;                     // no colour, or the automatic one
        qsizetype colorBegin = -1, colorEnd = -1;  // the <color> child within bytes
        qsizetype insertAt = -1;                   // where a <color> child goes when there is none
        // What two fonts are compared by: each child with its attributes in
        // any order; the <color> child is colorChild (-1: none).
        std::vector<QByteArray> children;
        qsizetype colorChild = -1;
    };
    struct Xf {
        QByteArray bytes;  // the <xf> element as written
        qsizetype tagEnd = 0;
        int numFmtId = 0;
        qsizetype fontId = 0;
        std::map<QByteArray, QByteArray> attributes;  // by namespace and name, as compared
    };
    struct Collection {
        XmlStart start;
        qsizetype endBegin = -1;  // -1: the part has no such element
    };
    const Xf& xfAt(qsizetype xf) const;
    const Font& fontAt(qsizetype font) const;
    static Font readFont(const XmlElement& element, const QByteArray& bytes);
    static Xf readXf(const XmlElement& element, const QByteArray& bytes);
    // The index of an equal font or cell format, appended when there is none.
    void checkRoomForXf() const;
    qsizetype fontIdFor(Font font);
    qsizetype xfIdFor(Xf xf);
    Xf derivedXf(const Xf& base, const QByteArray& name, const QByteArray& value, const QByteArray& applyFlag) const;

    QByteArray m_bytes;
    QString m_prefix;
    XmlStart m_root;  // <styleSheet>
    qsizetype m_rootEndBegin = -1;
    QHash<int, QString> m_formatCodes;
    std::vector<Font> m_fonts;
    std::vector<Xf> m_xfs;
    size_t m_originalFonts = 0;
    size_t m_originalXfs = 0;
    qsizetype m_highestReferencedXf = -1;
    Collection m_fontsElement;
    Collection m_xfsElement;
    qsizetype m_fontsInsertAt = -1;  // where a missing <fonts> goes
    qsizetype m_xfsInsertAt = -1;    // where a missing <cellXfs> goes
    std::map<std::pair<qsizetype, int>, qsizetype> m_colorDerived;
    std::map<qsizetype, qsizetype> m_textDerived;
    // Every font and cell format by what it shows: the first of equal ones.
    QHash<QByteArray, qsizetype> m_fontIds;
    QHash<QByteArray, qsizetype> m_xfIds;
};

}  // namespace nupera::xlsx
