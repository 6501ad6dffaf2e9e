/*
 * Converts between the bytes of XML character data and the text they stand for, in two layers. On
 * the way in, unescapedXml or unescapeXmlInto turns UTF-8 bytes into a QString, and decodeXstring
 * then resolves the `_xHHHH_` escapes left in it. On the way out the order is reversed:
 * encodeXstring first, escapeXml last, since only the latter yields bytes. The functions share no
 * state, and a malformed reference is reported through the return value, not thrown.
 */
#include "formats/xlsx/xml_text.h"

#include <algorithm>
#include <cstring>

namespace nupera::xlsx {
namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// `_xHHHH_` at this position: its length (7), or 0.
bool isEscapeAt(const QString& text, qsizetype at)
{
    // The length is tested first, so the indexing after it stays inside the text; an escape may
    // end exactly at the last character.
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHex(text[i]))
            return false;
    return true;
}

// Judges one UTF-16 unit at a time, so both halves of a surrogate pair pass. CR counts as not
// holdable.
bool xmlCanHold(char16_t c) { return c == u'\t' || c == u'\n' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF); }

// The code point of `&#…;` or `&#x…;` (without its `&#` and `;`), or 0.
char32_t characterReference(QByteArrayView digits)
{
    const bool hex = digits.startsWith('x');
    if (hex)
        digits = digits.sliced(1);
    // Leading zeros count towards the eight digits.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        // Tested after every digit, so the value cannot overflow 32 bits before it is refused.
        // `x1F600` comes to 0x1F600.
        if (value > 0x10FFFF)
            return 0;
    }
    return value;
}

// A stretch between references: most are ASCII, or empty.
void appendUtf8(QString& text, QByteArrayView stretch)
{
    if (stretch.isEmpty())
        return;
    // Stretches are cut only at an ampersand, which never occurs inside a multi-byte UTF-8
    // sequence, so each can be decoded alone.
    if (std::all_of(stretch.begin(), stretch.end(), [](char c) { return static_cast<uchar>(c) < 0x80; }))
        text.append(QLatin1StringView(stretch.data(), stretch.size()));
    else
        text.append(QString::fromUtf8(stretch));
}

// At least the UTF-16 length of the unescaped bytes: a character for each
// UTF-8 lead byte (two for one of four bytes), two for each reference.
qsizetype mostUnescapedLength(QByteArrayView utf8)
{
    qsizetype length = 0;
    bool inReference = false;
    for (const char c : utf8) {
        const auto byte = static_cast<uchar>(c);
        if (inReference) {
            inReference = byte != ';';
        } else if (byte == '&') {
            inReference = true;
            // Two, because a reference above U+FFFF becomes a surrogate pair. For `a&amp;é` the
            // count is 1 + 2 + 1 = 4, and the text has 3.
            length += 2;
        } else if ((byte & 0xC0) != 0x80) {
            length += byte >= 0xF0 ? 2 : 1;
        }
    }
    return length;
}

}  // namespace

// After false, `text` may hold what was decoded before the refusal and must not be used.
bool unescapeXmlInto(QByteArrayView utf8, QString& text)
{
    text.clear();
    // One pass: a sheet's every text cell is read back so when it is read.
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    const char* stretch = at;
    while (at < end) {
        const char c = *at;
        if (c == '<' || c == '\r')
            return false;
        if (c != '&') {
            ++at;
            continue;
        }
        appendUtf8(text, QByteArrayView(stretch, at - stretch));
        // A `<` or CR before the semicolon needs no test of its own: the name then matches no
        // reference and is refused below.
        const char* semicolon = static_cast<const char*>(std::memchr(at, ';', static_cast<size_t>(end - at)));
        if (semicolon == nullptr)
            return false;
        const QByteArrayView name(at + 1, semicolon - at - 1);
        if (name.startsWith('#')) {
            const char32_t code = characterReference(name.sliced(1));
            if (code == 0)
                return false;
            // U+1F600 is appended as D83D DE00.
            if (QChar::requiresSurrogates(code))
                text.append(QChar(QChar::highSurrogate(code))).append(QChar(QChar::lowSurrogate(code)));
            else
                text.append(QChar(static_cast<char16_t>(code)));
        } else if (name == "amp") {
            text += u'&';
        } else if (name == "lt") {
            text += u'<';
        } else if (name == "gt") {
            text += u'>';
        } else if (name == "quot") {
            text += u'"';
        } else if (name == "apos") {
            text += u'\'';
        } else {
            return false;
        }
        at = semicolon + 1;
        stretch = at;
    }
    appendUtf8(text, QByteArrayView(stretch, end - stretch));
    return true;
}

std::optional<QString> unescapedXml(QByteArrayView utf8)
{
    QString text;
    // Room for what the bytes can come to, near enough to keep: a reference
    // takes several bytes for a character, in texts a caller may keep
    // millions of, each made with one allocation.
    text.reserve(mostUnescapedLength(utf8));
    if (!unescapeXmlInto(utf8, text))
        return std::nullopt;
    // Slack of up to a quarter of the length plus 8 is left alone: 40 characters may keep room for
    // 58.
    if (text.capacity() > text.size() + text.size() / 4 + 8)
        text.squeeze();
    return text;
}

// Apostrophes stay as they are, so an attribute value escaped here must be written in double
// quotes.
QByteArray escapeXml(const QString& text)
{
    // Addresses and postal codes rarely hold any of the four: they go as they are.
    const auto special = [](QChar c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"'; };
    if (std::none_of(text.begin(), text.end(), special))
        return text.toUtf8();
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped.toUtf8();
}

// Scans once and never looks again at a decoded character: `_x005F_x0041_` gives `_x0041_`, not
// `A`.
QString decodeXstring(const QString& stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (isEscapeAt(stored, i)) {
            text += QChar(static_cast<char16_t>(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            // The loop's own increment adds the seventh character.
            i += 6;
        } else {
            text += stored[i];
        }
    }
    return text;
}

QString encodeXstring(const QString& text)
{
    // Looks at the original text, not at what has been written. In `_x0041_` only the first
    // underscore begins an escape, so the result is `_x005F_x0041_`.
    const auto needsEscape = [&text](qsizetype i) {
        const char16_t c = text[i].unicode();
        return c == u'\r' || !xmlCanHold(c) || (c == u'_' && isEscapeAt(text, i));
    };
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(first))
        ++first;
    if (first == text.size())
        return text;
    QString stored;
    stored.reserve(text.size() + 7);
    stored.append(text.constData(), first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The code is padded to the four digits isEscapeAt expects: CR, 0xD, becomes `_x000D_`.
        if (needsEscape(i))
            stored += QStringLiteral("_x%1_").arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
        else
            stored += text[i];
    }
    return stored;
}

// Only the two ends count, not spaces or line feeds inside. isSpace also accepts Unicode spaces
// such as U+3000.
bool needsSpacePreserved(QStringView text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

}  // namespace nupera::xlsx
