/*
 * Parses XML with expat and reports start tags, end tags and text to an XmlHandler, along with the
 * byte positions of the tags in the part. parseXmlPieces drives the parser, and its callbacks
 * share one Session that holds the open elements, the pending text and the reason for a stop. An
 * exception from a handler is stored there and thrown again once expat has returned. parseXmlTree
 * runs the same machinery with a handler that builds a tree. Attributes are read from expat's own
 * array on demand, so a tag that is to outlive its callback must be copied.
 */
#include "formats/xlsx/xml_reader.h"

#include "formats/xlsx/xlsx_errors.h"

#include <QByteArrayView>

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string>

namespace nupera::xlsx {
namespace {

// Expat is given this character to join the parts of a name, and splitName cuts at the same one.
constexpr char kSeparator = '|';
// A slice of at most 65536 bytes also keeps the length within the int that XML_Parse takes.
constexpr qsizetype kSliceBytes = 64 * 1024;

// Expat reports a bare name, namespace|name, or namespace|name|prefix. So r has just a local name,
// urn:a|c has namespace and name, and urn:a|c|x also has the prefix x.
XmlName splitName(QByteArrayView raw)
{
    const qsizetype first = raw.indexOf(kSeparator);
    if (first < 0)
        return XmlName{QString(), QString::fromUtf8(raw), QString()};
    const QByteArrayView rest = raw.sliced(first + 1);
    const qsizetype second = rest.indexOf(kSeparator);
    if (second < 0)
        return XmlName{QString::fromUtf8(raw.first(first)), QString::fromUtf8(rest), QString()};
    return XmlName{QString::fromUtf8(raw.first(first)), QString::fromUtf8(rest.first(second)),
                   QString::fromUtf8(rest.sliced(second + 1))};
}

// A part names the same few elements over and over: each distinct name is
// split once and then shared. The names are told apart by their length and
// last byte before their bytes are compared: most differ there ("…main|c",
// "…main|is"), and a sheet uses only a handful of them. The cap bounds what
// a part of made-up names can make it hold.
class NameCache {
public:
    // The key is a view of expat's memory, so it is copied when stored. A reference to a cached
    // name lasts as long as the cache; one to a name past the cap is overwritten by the next such
    // name.
    const XmlName& resolve(const XML_Char* raw)
    {
        const QByteArrayView key(raw, static_cast<qsizetype>(qstrlen(raw)));
        for (const Entry& entry : m_names)
            if (entry.key.size() == key.size() && entry.key.back() == key.back() && entry.key == key)
                return entry.name;
        if (m_names.size() < kMaxNames) {
            m_names.push_back(Entry{key.toByteArray(), splitName(key)});
            return m_names.back().name;
        }
        m_uncached = splitName(key);
        return m_uncached;
    }

private:
    struct Entry {
        QByteArray key;
        XmlName name;
    };
    static constexpr size_t kMaxNames = 64;
    // Reserved whole: the names handed out never move.
    std::vector<Entry> m_names = reserved(kMaxNames);
    XmlName m_uncached;  // a name past the cap, until the next one

    static std::vector<Entry> reserved(size_t count)
    {
        std::vector<Entry> entries;
        entries.reserve(count);
        return entries;
    }
};

// Lets the unique_ptr free the parser on the way out, including when an exception is thrown.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Where the joined pieces' bytes lie in the part.
class PieceMap {
public:
    // Pieces of 100 bytes at 0 and 50 bytes at 500 give the pairs (0, 0) and (100, 500).
    explicit PieceMap(const std::vector<XmlPiece>& pieces)
    {
        qsizetype joined = 0;
        for (const XmlPiece& piece : pieces) {
            m_starts.push_back({joined, piece.at});
            joined += piece.bytes.size();
        }
    }

    // Searches from the back for the piece that holds the position. With those two pieces, joined
    // position 120 lies 20 bytes into the second and becomes 520. There must be at least one
    // piece.
    qsizetype inPart(qsizetype joined) const
    {
        auto piece = m_starts.rbegin();
        while (piece + 1 != m_starts.rend() && piece->first > joined)
            ++piece;
        return piece->second + (joined - piece->first);
    }

private:
    std::vector<std::pair<qsizetype, qsizetype>> m_starts;  // in the joined bytes, in the part
};

// The state the callbacks share through expat's user data. It holds references, so the parser,
// piece map and handler must live until the parse ends.
struct Session {
    XML_Parser parser;
    const PieceMap& pieces;
    XmlHandler& handler;
    std::vector<std::pair<qsizetype, qsizetype>> open;  // start tag begin and length
    QString refused;
    std::exception_ptr failure;
    NameCache names;
    // Character data since the last tag: expat hands it over in pieces (one
    // per character reference, and at every line end), the handler gets it whole.
    // Kept between texts, so that it is made once and not once a text.
    std::string pendingText;
};

// Called ahead of start and end tags, so the handler gets text in document order. For a&amp;b
// expat delivers three pieces, and the handler receives a&b once.
void flushText(Session& session)
{
    if (session.pendingText.empty())
        return;
    session.handler.text(
        QString::fromUtf8(session.pendingText.data(), static_cast<qsizetype>(session.pendingText.size())));
    session.pendingText.clear();
}

// Notes the reason and ends the parse for good. Nothing is thrown here, because the caller is
// expat's C code; parseXmlPieces throws afterwards.
void stopWith(Session& session, const QString& reason)
{
    session.refused = reason;
    XML_StopParser(session.parser, XML_FALSE);
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& session = *static_cast<Session*>(data);
    // Expat may still make a callback after it was told to stop, and the handler must not be
    // called again once it has failed.
    if (session.failure)
        return;
    try {
        flushText(session);
        // The element points to expat's attribute array, which is valid just during this callback.
        XmlStart element(attributes);
        element.name = session.names.resolve(name);
        element.begin = session.pieces.inPart(static_cast<qsizetype>(XML_GetCurrentByteIndex(session.parser)));
        const int count = XML_GetCurrentByteCount(session.parser);
        // The beginning alone is mapped and the length added, so the result is right for a tag
        // that lies within one piece.
        element.tagEnd = element.begin + count;
        session.open.emplace_back(element.begin, count);
        session.handler.start(element);
    } catch (...) {
        // An exception must not pass through expat's C frames, so it is kept and the parser
        // stopped.
        session.failure = std::current_exception();
        XML_StopParser(session.parser, XML_FALSE);
    }
}

// Reports where the end tag begins and ends. For <c>1</c> at byte 40 that is 44 and 48.
void XMLCALL onEnd(void* data, const XML_Char* name)
{
    auto& session = *static_cast<Session*>(data);
    if (session.failure)
        return;
    try {
        flushText(session);
        const auto [startBegin, startLength] = session.open.back();
        session.open.pop_back();
        const int count = XML_GetCurrentByteCount(session.parser);
        qsizetype begin = session.pieces.inPart(static_cast<qsizetype>(XML_GetCurrentByteIndex(session.parser)));
        qsizetype end = begin + count;
        // A <c/> at byte 40 is reported as 40 to 44, the same beginning as its start tag, by which
        // TreeBuilder recognises an element that closes itself.
        if (count == 0) {  // an empty element <x/>: its start tag is all of it
            begin = startBegin;
            end = startBegin + startLength;
        }
        session.handler.end(session.names.resolve(name), begin, end);
    } catch (...) {
        session.failure = std::current_exception();
        XML_StopParser(session.parser, XML_FALSE);
    }
}

// Collects the text without calling the handler; the next tag hands it over through flushText.
void XMLCALL onText(void* data, const XML_Char* text, int length)
{
    auto& session = *static_cast<Session*>(data);
    if (!session.failure)
        session.pendingText.append(text, length);
}

// A document type declaration ends the parse, whatever it contains.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    stopWith(*static_cast<Session*>(data), QStringLiteral("DTD は使えません"));
}

void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                      const XML_Char*, const XML_Char*)
{
    stopWith(*static_cast<Session*>(data), QStringLiteral("実体の宣言は使えません"));
}

}  // namespace

// Asking the other tag for its attributes makes it read expat's array now, so the copy owns its
// values and can be kept after the callback.
XmlStart::XmlStart(const XmlStart& other)
    : name(other.name),
      begin(other.begin),
      tagEnd(other.tagEnd),
      selfClosing(other.selfClosing),
      m_attributes(other.attributes()),
      m_attributesRead(true)
{
}

XmlStart& XmlStart::operator=(const XmlStart& other)
{
    if (this != &other) {
        name = other.name;
        begin = other.begin;
        tagEnd = other.tagEnd;
        selfClosing = other.selfClosing;
        m_attributes = other.attributes();
        m_attributesRead = true;
        // The array this object pointed to belongs to its former value and must not be read for
        // the new one.
        m_parserAttributes = nullptr;
    }
    return *this;
}

// Reads the attributes on the first call and keeps them. Expat's array alternates name and value
// up to a null: r, A1, s, 3, null gives two attributes. For a tag that was not copied, the first
// call must come during the callback.
const std::vector<XmlAttribute>& XmlStart::attributes() const
{
    if (m_attributesRead)
        return m_attributes;
    for (const char* const* attribute = m_parserAttributes; attribute && *attribute; attribute += 2) {
        const XmlName attributeName = splitName(QByteArrayView(attribute[0]));
        m_attributes.push_back({attributeName.ns, attributeName.local, QString::fromUtf8(attribute[1])});
    }
    m_attributesRead = true;
    return m_attributes;
}

// Short ASCII values go into the fixed buffer, which spares a string allocation; others are
// decoded into m_long. The value is copied either way, so it can outlive the callback.
AttributeValue::AttributeValue(QByteArrayView utf8)
{
    m_null = false;
    // Below 0x80 one byte is one UTF-16 unit, so the bytes can be widened one by one. Other bytes
    // need real decoding.
    const bool shortAscii = utf8.size() <= qsizetype(std::size(m_short)) &&
                            std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!shortAscii) {
        m_long = QString::fromUtf8(utf8);
        return;
    }
    std::copy(utf8.begin(), utf8.end(), m_short);
    m_shortSize = utf8.size();
}

AttributeValue::AttributeValue(const QString& text) : m_long(text), m_null(text.isNull()) {}

// A null m_long means that the value is in the short buffer, which has size 0 for a missing
// attribute.
QStringView AttributeValue::view() const
{
    return m_long.isNull() ? QStringView(m_short, m_shortSize) : QStringView(m_long);
}

QString AttributeValue::toString() const
{
    // m_long is null for short values too, so m_null is what tells a missing attribute from one
    // that is present but empty.
    if (m_null)
        return QString();
    return m_long.isNull() ? QString(reinterpret_cast<const QChar*>(m_short), m_shortSize) : m_long;
}

// Finds an attribute without a namespace by comparing bytes, with no name split or decoded. Once
// the attributes have been read, the stored list is searched instead. A missing attribute gives a
// null value.
AttributeValue XmlStart::attributeValue(QLatin1String local) const
{
    if (m_attributesRead)
        return AttributeValue(attribute(local));
    const QByteArrayView wanted(local.data(), local.size());
    for (const char* const* attribute = m_parserAttributes; attribute && *attribute; attribute += 2)
        if (QByteArrayView(attribute[0]) == wanted)
            return AttributeValue(QByteArrayView(attribute[1]));
    return AttributeValue();
}

QString XmlStart::attribute(QLatin1String local) const
{
    if (m_attributesRead) {
        for (const XmlAttribute& attribute : m_attributes)
            if (attribute.ns.isEmpty() && attribute.local == local)
                return attribute.value;
        return QString();
    }
    // An attribute in no namespace is reported by its bare name, without a separator.
    const QByteArrayView wanted(local.data(), local.size());
    for (const char* const* attribute = m_parserAttributes; attribute && *attribute; attribute += 2)
        if (QByteArrayView(attribute[0]) == wanted)
            return QString::fromUtf8(attribute[1]);
    return QString();
}

// The whole part is one piece at 0, so the reported positions are plain offsets into bytes.
void parseXml(const QByteArray& bytes, XmlHandler& handler, const QString& partName)
{
    parseXmlPieces({XmlPiece{QByteArrayView(bytes), 0}}, handler, partName);
}

// Parses the pieces as one document, so together they must be well formed, while positions are
// reported as they are in the part. The pieces are views, and their bytes must stay alive
// throughout.
void parseXmlPieces(const std::vector<XmlPiece>& pieces, XmlHandler& handler, const QString& partName)
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser)
        throw std::bad_alloc();
    // Makes expat add the prefix as the third part of a name, which splitName expects.
    XML_SetReturnNSTriplet(parser.get(), 1);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    const PieceMap map(pieces);
    Session session{parser.get(), map, handler, {}, {}, {}, {}, {}};
    XML_SetUserData(parser.get(), &session);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetEntityDeclHandler(parser.get(), onEntity);
    XML_Status status = XML_STATUS_OK;
    for (const XmlPiece& piece : pieces) {
        // In slices: expat copies what it is given into a buffer of its own.
        for (qsizetype at = 0; at < piece.bytes.size() && status == XML_STATUS_OK; at += kSliceBytes) {
            // A piece of 150000 bytes goes in as 65536, 65536 and 18928. A tag may cross a cut,
            // since expat keeps the unfinished rest.
            const QByteArrayView slice = piece.bytes.sliced(at, std::min(kSliceBytes, piece.bytes.size() - at));
            status = XML_Parse(parser.get(), slice.data(), static_cast<int>(slice.size()), XML_FALSE);
        }
    }
    // The empty last call tells expat that the input is over, which is when an element left open
    // is detected.
    if (status == XML_STATUS_OK)
        status = XML_Parse(parser.get(), nullptr, 0, XML_TRUE);
    // Stopping the parser also sets an error status, so the more telling causes are tested first:
    // the handler's own exception, then the refusal, then expat's error.
    if (session.failure)
        std::rethrow_exception(session.failure);
    if (!session.refused.isEmpty())
        throwDamaged(QStringLiteral("%1: %2").arg(partName, session.refused));
    // The line is counted over the joined pieces.
    if (status != XML_STATUS_OK)
        throwDamaged(QStringLiteral("%1 の %2 行目: %3")
                         .arg(partName)
                         .arg(XML_GetCurrentLineNumber(parser.get()))
                         .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))));
}

// Looks at direct children and returns the first match, or null.
const XmlElement* XmlElement::child(const QString& ns, QLatin1String local) const
{
    for (const XmlElement& element : children)
        if (element.start.name.ns == ns && element.start.name.local == local)
            return &element;
    return nullptr;
}

// The pointers lead into children and hold as long as that vector is not changed.
std::vector<const XmlElement*> XmlElement::children_named(const QString& ns, QLatin1String local) const
{
    std::vector<const XmlElement*> found;
    for (const XmlElement& element : children)
        if (element.start.name.ns == ns && element.start.name.local == local)
            found.push_back(&element);
    return found;
}

namespace {

// Builds the tree with a path from the root to the innermost open element; new children and text
// go to the last entry of that path.
class TreeBuilder final : public XmlHandler {
public:
    XmlElement root;

    void start(const XmlStart& element) override
    {
        if (m_path.empty()) {
            root.start = element;
            m_path.push_back(&root);
            return;
        }
        XmlElement& parent = *m_path.back();
        // The element is copied, which also reads its attributes before expat's array is gone.
        parent.children.push_back(XmlElement{element, 0, 0, {}, {}});
        m_path.push_back(&parent.children.back());
    }
    void end(const XmlName&, qsizetype begin, qsizetype end) override
    {
        XmlElement& element = *m_path.back();
        element.endBegin = begin;
        element.end = end;
        // The two positions are equal just for an element written as <x/>; otherwise the end tag
        // begins after the start tag.
        element.start.selfClosing = begin == element.start.begin;
        m_path.pop_back();
    }
    void text(const QString& text) override
    {
        // Text around child elements is joined: a<b/>c leaves ac in the parent.
        if (!m_path.empty())
            m_path.back()->text += text;
    }

private:
    // Pointers stay valid: a parent's children grow only while it is the
    // innermost open element, and then no child of it is open.
    std::vector<XmlElement*> m_path;
};

}  // namespace

XmlElement parseXmlTree(const QByteArray& bytes, const QString& partName)
{
    TreeBuilder builder;
    parseXml(bytes, builder, partName);
    // A member is not moved on return by itself, so without the explicit move the whole tree would
    // be copied.
    return std::move(builder.root);
}

}  // namespace nupera::xlsx
