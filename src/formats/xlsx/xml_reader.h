#pragma once

// The XML parser of every part (expat), reporting each element with where its
// bytes lie in the part, so that an edit can splice new bytes between
// untouched ones. DTDs are refused, and with them every entity but the five
// predefined ones: nothing expands, nothing is fetched.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace nupera::xlsx {

// An element name as the namespace resolves it; the prefix is kept only to
// write new elements the way the part already names them.
struct XmlName {
    QString ns;
    QString local;
    QString prefix;
};

struct XmlAttribute {
    QString ns;  // empty for an unprefixed attribute
    QString local;
    QString value;
};

// An attribute's value as a text, made without a copy on the heap when it
// is short and ASCII, as the references, numbers and codes of cells are.
class AttributeValue {
public:
    AttributeValue() = default;  // no such attribute
    explicit AttributeValue(QByteArrayView utf8);
    explicit AttributeValue(const QString& text);

    bool isNull() const { return m_null; }
    QStringView view() const;
    QString toString() const;

private:
    char16_t m_short[24] = {};
    qsizetype m_shortSize = 0;
    QString m_long;
    bool m_null = true;
};

// Most elements of a sheet are read for one or two attributes, or none: the
// attributes are read from the parser's own strings while the handler sees the
// element, and made into texts only when all of them are asked for, or when
// the element is kept (a copy outlives the parser's strings).
class XmlStart {
public:
    XmlName name;
    qsizetype begin = 0;   // the '<' of the start tag
    qsizetype tagEnd = 0;  // just past the start tag's '>'
    bool selfClosing = false;

    XmlStart() = default;
    // `parserAttributes`: name, value, …, null; they must outlive every use
    // of this element and of elements moved from it, but not of copies.
    explicit XmlStart(const char* const* parserAttributes) : m_parserAttributes(parserAttributes) {}
    XmlStart(const XmlStart& other);
    XmlStart& operator=(const XmlStart& other);
    // A moved element keeps what it reads from, no longer lived than the original's.
    XmlStart(XmlStart&& other) noexcept = default;
    XmlStart& operator=(XmlStart&& other) noexcept = default;
    ~XmlStart() = default;

    // The attribute's value, or a null QString when there is none.
    QString attribute(QLatin1String local) const;
    AttributeValue attributeValue(QLatin1String local) const;
    const std::vector<XmlAttribute>& attributes() const;

private:
    const char* const* m_parserAttributes = nullptr;
    mutable std::vector<XmlAttribute> m_attributes;
    mutable bool m_attributesRead = false;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const XmlStart& element) = 0;
    // `begin` is the '<' of the end tag (the start tag's for an empty
    // element); `end` just past its '>'.
    virtual void end(const XmlName& name, qsizetype begin, qsizetype end) = 0;
    virtual void text(const QString&) {}
};

// Parses the whole part; WorkbookDamaged on malformed XML or any DTD, naming
// the part.
void parseXml(const QByteArray& bytes, XmlHandler& handler, const QString& partName);

// Stretches of bytes parsed one after the other as one document, so that a
// part can be read in pieces (or with a stretch left out) without copying it.
// What lies in a piece is reported at `at` plus its place in the piece. An
// error names the line of the joined stretches, not of the part.
struct XmlPiece {
    QByteArrayView bytes;
    qsizetype at = 0;
};
void parseXmlPieces(const std::vector<XmlPiece>& pieces, XmlHandler& handler, const QString& partName);

// A small part as a tree, for the parts that are read whole.
struct XmlElement {
    XmlStart start;
    qsizetype endBegin = 0;  // the end tag's '<' (== start.begin when empty)
    qsizetype end = 0;       // just past the element
    QString text;            // character data directly inside
    std::vector<XmlElement> children;

    const XmlElement* child(const QString& ns, QLatin1String local) const;
    std::vector<const XmlElement*> children_named(const QString& ns, QLatin1String local) const;
};

XmlElement parseXmlTree(const QByteArray& bytes, const QString& partName);

}  // namespace nupera::xlsx
