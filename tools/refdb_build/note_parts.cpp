#include "refdb_build/note_parts.h"

#include "refdb_build/numerals.h"

#include <QRegularExpression>

namespace nupera::refdb_build {
namespace {

// Ranges wider than this are no list of 丁目 or 番地 but a misreading.
constexpr int kMaxSubdivisionRange = 200;
constexpr int kMaxLotRange = 3000;

// After an item that cannot be read, the 丁目 of the 番地 that follow it
// without one is not known.
constexpr int kUnknownChome = -1;

// 20〜28丁目, 1条〜3条, 15丁目, 1区: appends the numbers it names.
bool readSubdivisionItem(const QString& item, std::vector<Subdivision>& out)
{
    static const QRegularExpression kItem(
        QStringLiteral("^([０-９0-9]+)(丁目|条|線|号|区)?(?:[〜～]([０-９0-9]+)(丁目|条|線|号|区)?)?$"));
    const QRegularExpressionMatch match = kItem.match(item);
    if (!match.hasMatch())
        return false;
    const QString firstUnit = match.captured(2);
    const QString lastUnit = match.captured(4);
    const bool ranged = match.hasCaptured(3);
    const QString unit = ranged ? lastUnit : firstUnit;
    if (unit.isEmpty() || (!firstUnit.isEmpty() && ranged && firstUnit != lastUnit))
        return false;
    const int first = parseNumber(match.captured(1)).value_or(0);
    const int last = ranged ? parseNumber(match.captured(3)).value_or(0) : first;
    if (first < 1 || last < first || last - first > kMaxSubdivisionRange)
        return false;
    for (int n = first; n <= last; ++n)
        out.push_back({n, unit});
    return true;
}

QString lotText(int number, int branch)
{
    return branch > 0 ? wideDigits(number) + u'－' + wideDigits(branch) : wideDigits(number);
}

// 17, 3−1, 40の1 → (17, 0), (3, 1), (40, 1)
std::optional<std::pair<int, int>> readLot(const QString& text)
{
    static const QRegularExpression kLot(QStringLiteral("^([０-９0-9]+)(?:[−－‐\\-の]([０-９0-9]+))?$"));
    const QRegularExpressionMatch match = kLot.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = parseNumber(match.captured(1)).value_or(0);
    const int branch = match.hasCaptured(2) ? parseNumber(match.captured(2)).value_or(0) : 0;
    if (number < 1 || (match.hasCaptured(2) && branch < 1))
        return std::nullopt;
    return std::pair{number, branch};
}

// 23〜298, 5363−7〜8, 17: the 番地 the item names, within one 丁目 and sub-area.
bool readLotRange(const QString& text, const Lot& where, std::vector<Lot>& out)
{
    const QStringList ends = text.split(QRegularExpression(QStringLiteral("[〜～]")));
    if (ends.size() > 2)
        return false;
    const auto first = readLot(ends.first());
    if (!first)
        return false;
    auto add = [&](int number, int branch) { out.push_back({where.chome, where.area, lotText(number, branch)}); };
    if (ends.size() == 1) {
        add(first->first, first->second);
        return true;
    }
    const auto last = readLot(ends.last());
    if (!last)
        return false;
    if (first->second == 0 && last->second == 0) {
        if (last->first < first->first || last->first - first->first > kMaxLotRange)
            return false;
        for (int n = first->first; n <= last->first; ++n)
            add(n, 0);
        return true;
    }
    // 5363−7〜8: 枝番 7 to 8 of one 番地. Anything else (5445〜5446−4) ends
    // inside a 番地 whose other 枝番 lie elsewhere.
    if (first->second == 0 || last->second != 0 || last->first < first->second ||
        last->first - first->second > kMaxLotRange)
        return false;
    for (int branch = first->second; branch <= last->first; ++branch)
        add(first->first, branch);
    return true;
}

bool isAreaName(const QString& item)
{
    static const QRegularExpression kNotAName(QStringLiteral("[「」〜～・]|以外|番地|^[０-９0-9−－]+$"));
    static const QStringList kNoPlace = {QStringLiteral("丁目"), QStringLiteral("区"), QStringLiteral("その他")};
    return !item.isEmpty() && !kNotAName.match(item).hasMatch() && !kNoPlace.contains(item);
}

// A list of 番地 writes 番地 after its last item only (１８、１２７、４５３番地),
// or not at all where every item has its 枝番 (１６２９−１、１６５３−３).
bool isLotList(const QStringList& items)
{
    if (items.last().endsWith(QStringLiteral("番地")))
        return true;
    static const QRegularExpression kLotShaped(QStringLiteral("^[０-９0-9]+([−－][０-９0-9]+)?$"));
    static const QRegularExpression kBranched(QStringLiteral("[−－]"));
    bool branched = false;
    for (const QString& item : items) {
        if (!kLotShaped.match(item).hasMatch())
            return false;
        branched = branched || item.contains(kBranched);
    }
    return branched;
}

// One item of the list into parts; false, and nothing added, when it cannot be
// read exactly.
bool readItem(const QString& item, bool lotList, int& chome, NoteParts& parts)
{
    static const QRegularExpression kLotItem(
        QStringLiteral("^(?:([０-９0-9]+)丁目)?([^０-９0-9]*?)([０-９0-9][０-９0-9−－‐\\-の〜～]*?)(番地)?$"));
    static const QRegularExpression kAreaRest(QStringLiteral("^(.+)その他$"));
    if (readSubdivisionItem(item, parts.subdivisions))
        return true;
    const QRegularExpressionMatch lot = kLotItem.match(item);
    if (lot.hasMatch() && (lot.hasCaptured(4) || lotList)) {
        const int itemChome = lot.hasCaptured(1) ? parseNumber(lot.captured(1)).value_or(0) : chome;
        if (itemChome == kUnknownChome)
            return false;
        const QString area = lot.captured(2);
        std::vector<Lot> lots;
        if ((!area.isEmpty() && !isAreaName(area)) || !readLotRange(lot.captured(3), {itemChome, area, {}}, lots))
            return false;
        chome = itemChome;
        parts.lots.insert(parts.lots.end(), lots.begin(), lots.end());
        return true;
    }
    const QRegularExpressionMatch rest = kAreaRest.match(item);
    const QString area = rest.hasMatch() ? rest.captured(1) : item;
    if (!isAreaName(area))
        return false;
    parts.areas.append(area);
    if (rest.hasMatch())
        parts.restAreas.append(area);
    return true;
}

// The items of a list, split at the 、 outside 「」 (２丁目「６５１、６６２番地」以外
// is one item).
QStringList listItems(const QString& note)
{
    QStringList items;
    QString item;
    int depth = 0;
    for (const QChar c : note) {
        if (c == u'「')
            ++depth;
        else if (c == u'」' && depth > 0)
            --depth;
        if (c == u'、' && depth == 0) {
            items.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    items.append(item);
    return items;
}

}  // namespace

std::optional<NoteParts> readNoteParts(const QString& note)
{
    const QStringList items = listItems(note);
    const bool lotList = isLotList(items);
    NoteParts parts;
    int chome = 0;  // ２丁目６５１番地、６６２番地: the later 番地 lie in the same 丁目
    bool anyRead = false;
    for (const QString& item : items) {
        const bool read = readItem(item, lotList, chome, parts);
        anyRead = anyRead || read;
        if (!read) {
            parts.unread.append(item);
            chome = kUnknownChome;
        }
    }
    if (!anyRead)
        return std::nullopt;
    return parts;
}

}  // namespace nupera::refdb_build
