#include "formats/xlsx/shared_string_items.h"

#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/xml_text.h"

#include <algorithm>

namespace nupera::xlsx {
namespace {

// At most three bytes of UTF-8 for a code unit: a surrogate pair makes four of two.
constexpr qsizetype kMostUtf8PerUnit = 3;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Whether neither the ST_Xstring escapes nor XML's change the text, and it
// has no lone surrogate: then its UTF-8 is what the part holds. An
// underscore is left to the escaping, which alone tells a literal `_xHHHH_`.
bool isVerbatim(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n')
                return false;
        } else if (c == u'_' || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == 0xFFFE || c == 0xFFFF) {
            return false;
        } else if (isHighSurrogate(c)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// The UTF-8 of a verbatim text; returns the end of what was written.
char* putUtf8(char* out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!isHighSurrogate(static_cast<char16_t>(c))) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i].unicode() - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char* put(char* out, const QByteArray& bytes) { return std::copy(bytes.cbegin(), bytes.cend(), out); }

struct ItemTags {
    QByteArray start;           // <si><t>
    QByteArray preservedStart;  // <si><t xml:space="preserve">
    QByteArray end;             // </t></si>

    explicit ItemTags(const QString& prefix)
    {
        const QByteArray si = qualified(prefix, "si");
        const QByteArray t = qualified(prefix, "t");
        start = '<' + si + "><" + t + '>';
        preservedStart = '<' + si + "><" + t + " xml:space=\"preserve\">";
        end = "</" + t + "></" + si + '>';
    }
    const QByteArray& startFor(QStringView stored) const
    {
        return needsSpacePreserved(stored) ? preservedStart : start;
    }
};

void appendEscaped(QByteArray& out, QStringView text, const ItemTags& tags)
{
    const QString stored = encodeXstring(text.toString());
    out.append(tags.startFor(stored)).append(escapeXml(stored)).append(tags.end);
}

void appendVerbatim(QByteArray& out, QStringView text, const ItemTags& tags)
{
    const QByteArray& start = tags.startFor(text);
    const qsizetype at = out.size();
    // Grows geometrically, and gives back what the text did not use.
    out.resize(at + start.size() + kMostUtf8PerUnit * text.size() + tags.end.size());
    char* end = put(putUtf8(put(out.data() + at, start), text), tags.end);
    out.resize(end - out.constData());
}

}  // namespace

void appendPlainItems(QByteArray& out, const ItemTexts& texts, qsizetype first, const QString& prefix)
{
    const ItemTags tags(prefix);
    for (qsizetype i = first; i < texts.size(); ++i) {
        // A view: the items are only read, and a copy of each would count its references.
        const QStringView text = texts.view(i);
        if (isVerbatim(text))
            appendVerbatim(out, text, tags);
        else
            appendEscaped(out, text, tags);
    }
}

}  // namespace nupera::xlsx
