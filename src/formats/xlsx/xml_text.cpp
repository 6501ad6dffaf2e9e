/*
 * Two separate layers of text conversion. escapeXml() works on markup and returns UTF-8 bytes,
 * while encodeXstring() and decodeXstring() stay in QString and swap one UTF-16 unit for seven
 * characters or back. Both directions ask isEscapeAt(), so they agree on what counts as an escape.
 * No state is kept between calls, and text that needs no change leaves each conversion early.
 */
#include "formats/xlsx/xml_text.h"

#include <algorithm>

namespace nupera::xlsx {
namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// `_xHHHH_` at this position: its length (7), or 0.
bool isEscapeAt(const QString& text, qsizetype at)
{
    // The length test comes first, so the fixed offsets cannot run past the end. The `x` must be
    // lower case; the digits may be either.
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHex(text[i]))
            return false;
    return true;
}

// Judged per UTF-16 unit: both halves of a surrogate pair pass.
bool xmlCanHold(char16_t c) { return c == u'\t' || c == u'\n' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF); }

}  // namespace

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

QString decodeXstring(const QString& stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (isEscapeAt(stored, i)) {
            text += QChar(static_cast<char16_t>(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            // The loop's ++i makes the seventh step. The decoded character is not scanned again:
            // `_x005F_x0041_` gives `_x0041_`, not `A`.
            i += 6;
        } else {
            text += stored[i];
        }
    }
    return text;
}

QString encodeXstring(const QString& text)
{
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
        // CR is 0xD, padded to four digits as `_x000D_`.
        if (needsEscape(i))
            stored += QStringLiteral("_x%1_").arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
        else
            stored += text[i];
    }
    return stored;
}

bool needsSpacePreserved(const QString& text)
{
    // Only the ends count: " a" gives true, "a b" false.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

}  // namespace nupera::xlsx
