#pragma once

// The package's own bookkeeping: `[Content_Types].xml` (what each part is) and
// the relationship parts (`_rels/NAME.rels`: which part points at which). Part
// names are absolute ("/xl/workbook.xml") and compared without regard to case.

#include "formats/xlsx/xml_reader.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace nupera::xlsx {

// Relationship types, in the transitional namespace and in the strict one.
namespace relationship {
inline constexpr QLatin1String kOfficeDocument("/officeDocument");
inline constexpr QLatin1String kWorksheet("/worksheet");
inline constexpr QLatin1String kSharedStrings("/sharedStrings");
inline constexpr QLatin1String kStyles("/styles");
inline constexpr QLatin1String kCalcChain("/calcChain");
}  // namespace relationship

// Whether a relationship's type is this one, in either namespace.
bool isRelationshipType(const QString& type, QLatin1String kind);

struct Relationship {
    QString id;
    QString type;
    QString target;                // the target part's absolute name; empty for an external target
    qsizetype begin = 0, end = 0;  // the element's bytes
};

class Relationships {
public:
    Relationships() = default;
    // `source` is the part whose relationships these are ("/" for the package).
    Relationships(const QByteArray& bytes, const QString& source, const QString& partName);

    const std::vector<Relationship>& all() const { return m_items; }
    std::optional<Relationship> firstOfType(QLatin1String kind) const;
    std::optional<Relationship> byId(const QString& id) const;

    // The part with one more relationship (ids kept unique) or one fewer.
    QByteArray withAdded(const QString& type, const QString& relativeTarget);
    QByteArray withRemoved(const QString& id) const;
    // Whether the part is in the strict namespaces (new types follow it).
    bool isStrict() const { return m_strict; }

private:
    QByteArray m_bytes;
    std::vector<Relationship> m_items;
    XmlStart m_root;
    qsizetype m_rootEndBegin = 0;
    QString m_prefix;
    bool m_strict = false;
};

// "/xl/_rels/workbook.xml.rels" for "/xl/workbook.xml".
QString relationshipsPartOf(const QString& partName);
// A target resolved against its source part's folder.
QString resolveTarget(const QString& sourcePart, const QString& target);

class ContentTypes {
public:
    explicit ContentTypes(const QByteArray& bytes);

    QString typeOf(const QString& partName) const;
    // The parts an Override gives this type, as the Override spells them.
    std::vector<QString> partsOfType(const QString& contentType) const;
    // The part with an Override for the part (replacing one it may have), or
    // with the part's Override gone.
    QByteArray withOverride(const QString& partName, const QString& contentType) const;
    QByteArray withoutOverride(const QString& partName) const;

private:
    struct Entry {
        QString key;   // extension (Default) or part name (Override), case folded
        QString name;  // as written
        QString type;
        qsizetype begin, end;
    };
    QByteArray m_bytes;
    std::vector<Entry> m_defaults;
    std::vector<Entry> m_overrides;
    XmlStart m_root;
    qsizetype m_rootEndBegin = 0;
    QString m_prefix;
};

// The package's part names written into a new element: the prefix a part
// uses for its namespace, followed by ':' when there is one.
QByteArray qualified(const QString& prefix, const char* local);

}  // namespace nupera::xlsx
