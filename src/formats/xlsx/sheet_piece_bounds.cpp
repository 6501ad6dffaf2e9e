#include "formats/xlsx/sheet_piece_bounds.h"

#include <QByteArray>

#include <algorithm>

namespace nupera::xlsx {
namespace {

// A row's start tag is a hundred bytes or so; a longer one is not cut at.
constexpr qsizetype kMostTagBytes = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool endsTagName(char c) { return isSpace(c) || c == '>' || c == '/'; }

// The pieces are parsed without the XML declaration, as UTF-8: any other
// encoding would read their bytes as other characters.
bool isUtf8(QByteArrayView part)
{
    if (part.startsWith("\xEF\xBB\xBF"))
        part = part.sliced(3);
    if (part.size() < 2 || part[0] != '<' || part[1] == '\0')
        return false;
    if (!part.startsWith("<?xml"))
        return true;
    const qsizetype close = part.indexOf("?>");
    if (close < 0)
        return false;
    const QByteArrayView declaration = part.first(close);
    const qsizetype encoding = declaration.indexOf("encoding");
    if (encoding < 0)
        return true;
    const QByteArray value = declaration.sliced(encoding + 8).toByteArray().toUpper();
    return value.startsWith("=\"UTF-8\"") || value.startsWith("='UTF-8'");
}

// Just past the '>' of the tag beginning at `begin`; -1 when it has none.
qsizetype tagEndAfter(QByteArrayView part, qsizetype begin)
{
    char quote = 0;
    for (qsizetype at = begin; at < part.size(); ++at) {
        const char c = part[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at + 1;
        }
    }
    return -1;
}

// Whether the tag seems to carry an r: a row without one takes its number
// from the row before, which lies in the piece before. Only a hint: the
// piece's parse tells.
bool seemsToHaveReference(QByteArrayView tag)
{
    for (qsizetype at = tag.indexOf('r'); at > 0; at = tag.indexOf('r', at + 1)) {
        if (!isSpace(tag[at - 1]))
            continue;
        qsizetype next = at + 1;
        while (next < tag.size() && isSpace(tag[next]))
            ++next;
        if (next < tag.size() && tag[next] == '=')
            return true;
    }
    return false;
}

}  // namespace

qsizetype nextPieceStart(QByteArrayView stretch, qsizetype from)
{
    static constexpr QByteArrayView kRow("<row");
    for (qsizetype at = stretch.indexOf(kRow, from); at >= 0; at = stretch.indexOf(kRow, at + kRow.size())) {
        const qsizetype nameEnd = at + kRow.size();
        if (nameEnd >= stretch.size() || !endsTagName(stretch[nameEnd]))
            continue;
        // The tag ends at its first '>', and is none when a '<' comes first:
        // so each byte is looked at for one tag at most, however the bytes go.
        qsizetype close = nameEnd;
        while (close < stretch.size() && close - nameEnd < kMostTagBytes && stretch[close] != '>' &&
               stretch[close] != '<')
            ++close;
        if (close < stretch.size() && stretch[close] == '>' &&
            seemsToHaveReference(stretch.sliced(nameEnd, close - nameEnd)))
            return at;
    }
    return -1;
}

std::optional<SheetDataSpan> findSheetDataStart(QByteArrayView part)
{
    static constexpr QByteArrayView kStart("<sheetData");
    if (!isUtf8(part))
        return std::nullopt;
    SheetDataSpan span;
    span.begin = part.indexOf(kStart);
    const qsizetype nameEnd = span.begin + kStart.size();
    if (span.begin < 0 || nameEnd >= part.size() || !endsTagName(part[nameEnd]))
        return std::nullopt;
    span.tagEnd = tagEndAfter(part, nameEnd);
    if (span.tagEnd < 0 || part[span.tagEnd - 2] == '/')
        return std::nullopt;
    return span;
}

std::optional<SheetDataSpan> findSheetData(QByteArrayView part)
{
    std::optional<SheetDataSpan> span = findSheetDataStart(part);
    if (!span)
        return std::nullopt;
    span->endBegin = part.lastIndexOf(QByteArrayView("</sheetData"));
    if (span->endBegin < span->tagEnd)
        return std::nullopt;
    return span;
}

std::optional<std::pair<qsizetype, qsizetype>> findRootTag(QByteArrayView part)
{
    qsizetype at = part.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < part.size()) {
        const QByteArrayView rest = part.sliced(at);
        if (isSpace(rest[0])) {
            ++at;
        } else if (rest.startsWith("<?") || rest.startsWith("<!--")) {
            const QByteArrayView close = rest.startsWith("<?") ? QByteArrayView("?>") : QByteArrayView("-->");
            const qsizetype end = rest.indexOf(close);
            if (end < 0)
                return std::nullopt;
            at += end + close.size();
        } else if (rest[0] == '<' && rest.size() > 1 && rest[1] != '!') {
            const qsizetype tagEnd = tagEndAfter(part, at);
            if (tagEnd < 0)
                return std::nullopt;
            return std::make_pair(at, tagEnd);
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<qsizetype> pieceStarts(QByteArrayView part, const SheetDataSpan& span, qsizetype pieceBytes)
{
    const QByteArrayView rows = part.first(span.endBegin);
    const auto past = [&rows, pieceBytes](qsizetype at) {
        return pieceBytes < rows.size() - at ? at + std::max<qsizetype>(pieceBytes, 1) : rows.size();
    };
    std::vector<qsizetype> starts{span.tagEnd};
    for (qsizetype from = past(span.tagEnd); from < rows.size();) {
        const qsizetype row = nextPieceStart(rows, from);
        if (row < 0)
            break;
        starts.push_back(row);
        from = past(row);
    }
    return starts;
}

bool holdsUnsplittableMarkup(QByteArrayView piece) { return piece.contains("<!") || piece.contains("<?"); }

QByteArrayView tagNameAt(QByteArrayView part, qsizetype begin)
{
    qsizetype end = begin + 1;
    while (end < part.size() && !endsTagName(part[end]))
        ++end;
    return part.sliced(begin + 1, end - begin - 1);
}

}  // namespace nupera::xlsx
