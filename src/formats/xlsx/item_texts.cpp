/*
 * Keeps string items in index order, adopted ones in a single buffer and appended ones behind
 * them, and finds plain items again through two hash tables. findOrAppendPlain asks first by the
 * address of the text's buffer, then by the text's hash, and appends only when both miss. Both
 * tables probe linearly and are grown before they pass half full, so that a probe for something
 * absent meets an empty slot and ends. Items are adopted before any is appended, because an
 * appended item's index counts on from the adopted ones.
 */
#include "formats/xlsx/item_texts.h"

#include "formats/xlsx/xlsx_errors.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>

namespace nupera::xlsx {
namespace {

// Must be a power of two: the tables grow by doubling from here, and probes wrap with size - 1 as
// a mask.
constexpr std::size_t kFirstSlotCount = 64;
// A slot numbers its item in 32 bits, 0 standing for none.
constexpr std::size_t kMostItems = std::numeric_limits<std::uint32_t>::max() - 1;

std::uint32_t hashTagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

std::size_t placeHash(const QChar* data)
{
    // The lowest address bits differ little between heap buffers, so they are shifted out before
    // the multiplication spreads the rest.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(data) >> 3) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

void ReadItems::add(QStringView text, bool plain)
{
    m_chars.append(text);
    // Only ends are kept, since an item begins where the one before it ends: after "ab" and "cde"
    // the ends are 2 and 5, and item 1 is the 3 characters from 2.
    m_ends.push_back(m_chars.size());
    m_plain.push_back(plain);
}

void ReadItems::append(const ReadItems& more)
{
    // Taken before the characters are appended: the other piece's ends count from its own start,
    // so with 5 characters here its end 2 becomes 7.
    const qsizetype base = m_chars.size();
    m_chars.append(more.m_chars);
    m_ends.reserve(m_ends.size() + more.m_ends.size());
    for (const qsizetype end : more.m_ends)
        m_ends.push_back(base + end);
    m_plain.insert(m_plain.end(), more.m_plain.begin(), more.m_plain.end());
}

// The view points into the shared buffer, so a later add or append may leave it dangling.
QStringView ReadItems::text(qsizetype index) const
{
    const auto i = static_cast<std::size_t>(index);
    const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
    return QStringView(m_chars).sliced(begin, m_ends[i] - begin);
}

void ReadItems::squeeze()
{
    m_chars.squeeze();
    m_ends.shrink_to_fit();
    m_plain.shrink_to_fit();
}

ItemTexts::ItemTexts() : m_seed(QHashSeed::globalSeed()) {}

// An adopted item is copied out of the buffer; an appended one shares its own buffer with the
// returned string.
QString ItemTexts::at(qsizetype index) const
{
    if (index < m_read.size())
        return m_read.text(index).toString();
    return added(static_cast<std::uint32_t>(index));
}

QStringView ItemTexts::view(qsizetype index) const
{
    if (index < m_read.size())
        return m_read.text(index);
    return added(static_cast<std::uint32_t>(index));
}

void ItemTexts::adopt(ReadItems read)
{
    if (read.size() >= static_cast<qsizetype>(kMostItems))
        throwTooLarge(QStringLiteral("共有文字列の数"));
    m_read = std::move(read);
    m_read.squeeze();
    std::size_t plain = 0;
    for (qsizetype i = 0; i < m_read.size(); ++i)
        plain += m_read.isPlain(i);
    // Room for all plain items at once, duplicates included, so that the table does not grow
    // inside the loop below.
    makeRoomFor(plain);
    for (qsizetype i = 0; i < m_read.size(); ++i) {
        if (!m_read.isPlain(i))
            continue;
        const QStringView text = m_read.text(i);
        const std::uint64_t hash = hashOf(text);
        const std::size_t slot = slotFor(text, hash);
        // A taken slot means an earlier item has this text: with "A" at 0 and 2, the slot keeps 1
        // and findPlain answers 0.
        if (m_slots[slot].item == 0) {
            m_slots[slot] = Slot{hashTagOf(hash), static_cast<std::uint32_t>(i + 1)};
            ++m_plainItems;
        }
    }
}

std::uint64_t ItemTexts::hashOf(QStringView text) const { return qHash(text, m_seed); }

// The table must not be empty, or the mask would wrap around. The cheap tag comparison comes
// first, so that texts are read only when the tags agree.
std::size_t ItemTexts::slotFor(QStringView text, std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.item == 0 || (slot.hashTag == hashTagOf(hash) && view(slot.item - 1) == text))
            return i;
    }
}

qsizetype ItemTexts::findPlain(QStringView text) const
{
    if (m_slots.empty())
        return -1;
    const Slot& slot = m_slots[slotFor(text, hashOf(text))];
    // An empty slot holds 0, which turns into the -1 for not found.
    return static_cast<qsizetype>(slot.item) - 1;
}

void ItemTexts::pushText(const QString& text)
{
    // Checked before the push, so that index + 1 still fits a slot's 32 bits.
    if (static_cast<std::size_t>(size()) >= kMostItems)
        throwTooLarge(QStringLiteral("共有文字列の数"));
    m_texts.push_back(text);
}

void ItemTexts::holdLastAsPlain(std::size_t slot, std::uint64_t hash)
{
    // After the push, size() is the last item's index + 1, just what a slot stores.
    m_slots[slot] = Slot{hashTagOf(hash), static_cast<std::uint32_t>(size())};
    ++m_plainItems;
}

void ItemTexts::append(const QString& text, bool plain)
{
    if (!plain) {
        pushText(text);
        return;
    }
    // Room comes before slotFor, because growing moves the slots and would make a slot number
    // found earlier wrong.
    makeRoomFor(m_plainItems + 1);
    const std::uint64_t hash = hashOf(text);
    const std::size_t slot = slotFor(text, hash);
    const bool known = m_slots[slot].item != 0;
    pushText(text);
    if (!known)
        holdLastAsPlain(slot, hash);
}

// A text given three times in one buffer is appended the first time, found by its hash and its
// place noted the second, and found by that place the third.
qsizetype ItemTexts::findOrAppendPlain(const QString& text)
{
    if (const qsizetype placed = findByPlace(text); placed >= 0)
        return placed;
    makeRoomFor(m_plainItems + 1);
    const std::uint64_t hash = hashOf(text);
    const std::size_t slot = slotFor(text, hash);
    if (const std::uint32_t item = m_slots[slot].item; item != 0) {
        notePlace(text, item - 1);
        return static_cast<qsizetype>(item) - 1;
    }
    pushText(text);
    holdLastAsPlain(slot, hash);
    return size() - 1;
}

void ItemTexts::reserve(qsizetype more)
{
    // A negative count would become a huge one in the casts below.
    if (more <= 0)
        return;
    m_texts.reserve(m_texts.size() + static_cast<std::size_t>(more));
    makeRoomFor(m_plainItems + static_cast<std::size_t>(more));
}

void ItemTexts::makeRoomFor(std::size_t plainItems)
{
    // With 64 slots, 32 plain items fit; the 33rd needs 66 and doubles the table to 128.
    if (plainItems * 2 <= m_slots.size())
        return;
    std::size_t count = std::max(kFirstSlotCount, m_slots.size());
    while (count < plainItems * 2)
        count *= 2;
    std::vector<Slot> held = std::move(m_slots);
    m_slots.assign(count, Slot{});
    const std::size_t mask = count - 1;
    // Every held text is distinct: each goes to the first empty slot of its probe.
    for (const Slot& slot : held) {
        if (slot.item == 0)
            continue;
        // The slot keeps only the hash's high half, while its position needs the low bits, so the
        // text is hashed again.
        const std::uint64_t hash = hashOf(view(slot.item - 1));
        std::size_t i = static_cast<std::size_t>(hash) & mask;
        while (m_slots[i].item != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void ItemTexts::prefetchFor(std::span<const QStringView> texts) const
{
    // All places are asked for before the second loop reads them through findByPlace.
    if (!m_places.empty()) {
        for (const QStringView text : texts)
            __builtin_prefetch(&m_places[placeHash(text.constData()) & (m_places.size() - 1)]);
    }
    if (m_slots.empty())
        return;
    for (const QStringView text : texts)
        if (findByPlace(text) < 0)
            __builtin_prefetch(&m_slots[static_cast<std::size_t>(hashOf(text)) & (m_slots.size() - 1)]);
}

qsizetype ItemTexts::findByPlace(QStringView text) const
{
    // An empty text may have a null data pointer, which here marks an empty place, so it is left
    // to the hash table.
    if (m_places.empty() || text.isEmpty())
        return -1;
    const std::size_t mask = m_places.size() - 1;
    for (std::size_t i = placeHash(text.constData()) & mask;; i = (i + 1) & mask) {
        const Place& place = m_places[i];
        if (place.data == nullptr)
            return -1;
        // The size counts too: a shorter view can begin at the same address.
        if (place.data == text.constData() && place.size == static_cast<std::size_t>(text.size()))
            return place.item;
    }
}

void ItemTexts::notePlace(const QString& text, std::uint32_t item)
{
    if (item < m_read.size())
        return;  // the part's items lie in one buffer that no caller holds
    const QString& held = added(item);
    // Only a buffer the item holds stays where it is and as it is; a text
    // merely equal to the item, or data the item does not own, may not.
    if (held.constData() != text.constData() || held.capacity() == 0 || held.isEmpty() ||
        static_cast<std::size_t>(held.size()) > std::numeric_limits<std::uint32_t>::max())
        return;
    // Counts the place about to be added, so that holdPlace finds an empty one.
    if ((m_placesHeld + 1) * 2 > m_places.size()) {
        std::vector<Place> old = std::move(m_places);
        m_places.assign(std::max(kFirstSlotCount, old.size() * 2), Place{});
        // holdPlace counts each moved place again.
        m_placesHeld = 0;
        for (const Place& place : old)
            if (place.data != nullptr)
                holdPlace(place);
    }
    // Reached only after findByPlace missed this text, so no place is held twice.
    holdPlace(Place{held.constData(), static_cast<std::uint32_t>(held.size()), item});
}

void ItemTexts::holdPlace(const Place& place)
{
    const std::size_t mask = m_places.size() - 1;
    std::size_t i = placeHash(place.data) & mask;
    while (m_places[i].data != nullptr)
        i = (i + 1) & mask;
    m_places[i] = place;
    ++m_placesHeld;
}

}  // namespace nupera::xlsx
