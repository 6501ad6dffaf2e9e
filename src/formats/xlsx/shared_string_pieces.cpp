/*
 * Cuts a large table at item starts, parses the pieces on worker threads and joins their items in
 * the part's order. The root's start tag is found first by a plain byte search, then the cuts, and
 * each task parses its piece between that head and a root end. The tasks share one item count and
 * one give-up flag, and each fills only its own slot. Whatever the search or a piece cannot settle
 * gives nothing back, so that the caller parses the whole part.
 */
#include "formats/xlsx/shared_string_pieces.h"

#include "base/error.h"
#include "base/parallel_tasks.h"

#include <atomic>
#include <vector>

namespace nupera::xlsx {
namespace {

// Where the root's start tag begins and ends, and the tag that opens an item
// under it ("<si", or with the root's prefix); nothing unless the prolog is
// plain declarations and comments and the tag holds no '>' of its own.
struct RootTag {
    qsizetype begin = -1, end = -1;
    QByteArray itemOpen;
};

std::optional<RootTag> findRootTag(QByteArrayView part)
{
    qsizetype at = 0;
    for (;;) {
        at = part.indexOf('<', at);
        if (at < 0)
            return std::nullopt;
        const QByteArrayView rest = part.sliced(at);
        if (rest.startsWith("<?"))
            at = part.indexOf("?>", at);
        else if (rest.startsWith("<!--"))
            at = part.indexOf("-->", at);
        else if (rest.startsWith("<!"))
            return std::nullopt;
        else
            break;
        if (at < 0)
            return std::nullopt;
    }
    RootTag root;
    root.begin = at;
    const qsizetype close = part.indexOf('>', at);
    // A self-closed root has no items to cut.
    if (close < 0 || part[close - 1] == '/')
        return std::nullopt;
    root.end = close + 1;
    qsizetype nameEnd = at + 1;
    while (nameEnd < close && !QChar::isSpace(static_cast<uchar>(part[nameEnd])))
        ++nameEnd;
    const QByteArrayView name = part.sliced(at + 1, nameEnd - at - 1);
    const qsizetype colon = name.indexOf(':');
    // Items are expected under the root's own prefix: for `<x:sst` the name is `x:sst`, its first
    // two characters are `x:`, and the tag looked for is `<x:si`. Without a colon it is `<si`.
    root.itemOpen = '<' + (colon < 0 ? QByteArray() : name.first(colon + 1).toByteArray()) + "si";
    return root;
}

// Tells `<si>`, `<si/>` and `<si ` from a longer name that merely starts with the same letters.
bool isNameEnd(char c) { return c == '>' || c == '/' || QChar::isSpace(static_cast<uchar>(c)); }

// The next item's start at or after `from`, before `limit`; -1 when there is none.
qsizetype nextItemStart(QByteArrayView part, const QByteArray& itemOpen, qsizetype from, qsizetype limit)
{
    for (qsizetype at = part.indexOf(itemOpen, from); at >= 0 && at < limit; at = part.indexOf(itemOpen, at + 1)) {
        const qsizetype after = at + itemOpen.size();
        if (after < limit && isNameEnd(part[after]))
            return at;
    }
    return -1;
}

}  // namespace

std::optional<SharedStringsRead> readSharedStringsInPieces(const QByteArray& bytes, const QString& partName,
                                                           qsizetype mostItems, qsizetype pieceBytes)
{
    if (pieceBytes <= 0 || bytes.size() <= pieceBytes)
        return std::nullopt;
    const QByteArrayView part(bytes);
    const std::optional<RootTag> root = findRootTag(part);
    if (!root)
        return std::nullopt;
    const qsizetype rootEndBegin = part.lastIndexOf("</");
    // Also taken when there is no end tag at all, as -1 lies before any root.
    if (rootEndBegin < root->end)
        return std::nullopt;
    const qsizetype rootEndTagEnd = part.indexOf('>', rootEndBegin);
    if (rootEndTagEnd < 0)
        return std::nullopt;
    std::vector<qsizetype> starts{root->end};
    for (;;) {
        // Looking a whole piece further on makes each piece but the last at least pieceBytes long:
        // with 1 MiB pieces, a table of 3.5 MiB gives at most four.
        const qsizetype next = nextItemStart(part, root->itemOpen, starts.back() + pieceBytes, rootEndBegin);
        if (next < 0)
            break;
        starts.push_back(next);
    }
    if (starts.size() < 2)
        return std::nullopt;

    const QByteArrayView head = part.first(root->end);
    const QByteArrayView rootEnd = part.sliced(rootEndBegin, rootEndTagEnd + 1 - rootEndBegin);
    std::vector<std::optional<SharedStringReader>> pieces(starts.size());
    std::atomic<qsizetype> counted{0};
    std::atomic<bool> givenUp{false};
    runTasks(starts.size(), workerThreads(), [&](size_t i) {
        if (givenUp)
            return;
        const bool last = i + 1 == starts.size();
        const qsizetype end = last ? rootEndBegin : starts[i + 1];
        const QByteArrayView piece = part.sliced(starts[i], end - starts[i]);
        // Markup a cut may have fallen inside.
        if (piece.contains("<!") || piece.contains("<?")) {
            givenUp = true;
            return;
        }
        // The last piece gets all bytes from the root's end on, so that what follows the root is
        // parsed too; the others get only the end tag that closes it.
        const QByteArrayView tail = last ? part.sliced(rootEndBegin) : rootEnd;
        SharedStringReader reader(mostItems, counted);
        try {
            // Each run of bytes goes with its offset in the part, so that the positions a reader
            // keeps are the part's own; the check of rootEndBegin below compares them.
            parseXmlPieces({{head, 0}, {piece, starts[i]}, {tail, end}}, reader, partName);
        } catch (const Error&) {
            // This also covers a table past the bound: the whole parse counts again from zero and
            // throws the error itself.
            givenUp = true;
            return;
        }
        pieces[i].emplace(std::move(reader));
    });
    if (givenUp)
        return std::nullopt;
    SharedStringsRead read;
    read.root = pieces.front()->root;
    read.rootEndBegin = pieces.back()->rootEndBegin;
    // The byte search and the parse must agree on where the root ends, since a save inserts its
    // new items there.
    if (read.rootEndBegin != rootEndBegin)
        return std::nullopt;
    // Cells name items by number, so the pieces are joined front to back. Each is freed once
    // appended, which keeps the table from being held twice.
    for (std::optional<SharedStringReader>& piece : pieces) {
        read.items.append(piece->items);
        piece.reset();
    }
    return read;
}

}  // namespace nupera::xlsx
