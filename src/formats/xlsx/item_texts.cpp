/*
 * Keeps the texts in item order in m_texts and finds the plain ones through two tables that hold
 * numbers into it: m_slots goes by the text's hash, m_places by the address of its buffer.
 * findOrAppendPlain asks the places first, then the slots, and notes a place when a text found by
 * its slot shares the item's buffer. Both tables probe linearly and nothing is taken out of them,
 * so the empty entries left by keeping them at most half full are what ends a probe.
 */
#include "formats/xlsx/item_texts.h"

#include "formats/xlsx/xlsx_errors.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>

namespace nupera::xlsx {
namespace {

// A power of two, and growth only doubles it: hash & (count - 1) depends on that.
constexpr std::size_t kFirstSlotCount = 64;
// A slot numbers its item in 32 bits, 0 standing for none.
constexpr std::size_t kMostItems = std::numeric_limits<std::uint32_t>::max() - 1;

std::uint32_t hashTagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

std::size_t placeHash(const QChar* data)
{
    // Aligned buffers share their lowest address bits, so these are dropped; the multiplication
    // spreads neighbouring addresses over the table.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(data) >> 3) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

ItemTexts::ItemTexts() : m_seed(QHashSeed::globalSeed()) {}

std::uint64_t ItemTexts::hashOf(QStringView text) const { return qHash(text, m_seed); }

std::size_t ItemTexts::slotFor(QStringView text, std::uint64_t hash) const
{
    // The table must not be empty here: callers check for that or call makeRoomFor first. With 64
    // slots the mask is 63, and a probe that starts at slot 63 goes on at slot 0.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.item == 0 || (slot.hashTag == hashTagOf(hash) && QStringView(m_texts[slot.item - 1]) == text))
            return i;
    }
}

qsizetype ItemTexts::findPlain(QStringView text) const
{
    if (m_slots.empty())
        return -1;
    const Slot& slot = m_slots[slotFor(text, hashOf(text))];
    // An empty slot has item 0 and so gives -1, the answer for a text not held.
    return static_cast<qsizetype>(slot.item) - 1;
}

void ItemTexts::pushText(const QString& text)
{
    // Checked before the push, so that index + 1 still fits the 32 bits of a slot.
    if (m_texts.size() >= kMostItems)
        throwTooLarge(QStringLiteral("共有文字列の数"));
    m_texts.push_back(text);
}

void ItemTexts::holdLastAsPlain(std::size_t slot, std::uint64_t hash)
{
    // The text is already pushed, so the size is its index + 1, just what a slot stores.
    m_slots[slot] = Slot{hashTagOf(hash), static_cast<std::uint32_t>(m_texts.size())};
    ++m_plainItems;
}

void ItemTexts::append(const QString& text, bool plain)
{
    if (!plain) {
        pushText(text);
        return;
    }
    // Growing gives the texts new slots, so it must come before slotFor, whose result is used
    // after the push.
    makeRoomFor(m_plainItems + 1);
    const std::uint64_t hash = hashOf(text);
    const std::size_t slot = slotFor(text, hash);
    const bool known = m_slots[slot].item != 0;
    // A repeated text is pushed too: the item keeps its own index, while the slot stays with the
    // first one.
    pushText(text);
    if (!known)
        holdLastAsPlain(slot, hash);
}

qsizetype ItemTexts::findOrAppendPlain(const QString& text)
{
    if (const qsizetype placed = findByPlace(text); placed >= 0)
        return placed;
    // Made before it is known whether the text is new, so the table may grow even when nothing is
    // appended.
    makeRoomFor(m_plainItems + 1);
    const std::uint64_t hash = hashOf(text);
    const std::size_t slot = slotFor(text, hash);
    if (const std::uint32_t item = m_slots[slot].item; item != 0) {
        // The next look-up from this same buffer ends at findByPlace.
        notePlace(text, item - 1);
        return static_cast<qsizetype>(item) - 1;
    }
    pushText(text);
    holdLastAsPlain(slot, hash);
    return size() - 1;
}

void ItemTexts::reserve(qsizetype more)
{
    if (more <= 0)
        return;
    m_texts.reserve(m_texts.size() + static_cast<std::size_t>(more));
    makeRoomFor(m_plainItems + static_cast<std::size_t>(more));
}

void ItemTexts::makeRoomFor(std::size_t plainItems)
{
    // Keeps at least half of the slots empty. 32 plain items fit 64 slots; the 33rd needs 66, so
    // the count doubles to 128.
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
        // A slot keeps only the hash's high half, and its place comes from the low bits, so the
        // text is hashed again. The tag stays valid, as the seed does not change.
        const std::uint64_t hash = hashOf(m_texts[slot.item - 1]);
        std::size_t i = static_cast<std::size_t>(hash) & mask;
        while (m_slots[i].item != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void ItemTexts::prefetchFor(std::span<const QStringView> texts) const
{
    if (!m_places.empty()) {
        for (const QStringView text : texts)
            __builtin_prefetch(&m_places[placeHash(text.constData()) & (m_places.size() - 1)]);
    }
    if (m_slots.empty())
        return;
    // Only the first slot of each probe is asked for. Texts found by their place are left out,
    // since their look-up never reaches the slots.
    for (const QStringView text : texts)
        if (findByPlace(text) < 0)
            __builtin_prefetch(&m_slots[static_cast<std::size_t>(hashOf(text)) & (m_slots.size() - 1)]);
}

qsizetype ItemTexts::findByPlace(QStringView text) const
{
    if (m_places.empty() || text.isEmpty())
        return -1;
    const std::size_t mask = m_places.size() - 1;
    for (std::size_t i = placeHash(text.constData()) & mask;; i = (i + 1) & mask) {
        const Place& place = m_places[i];
        if (place.data == nullptr)
            return -1;
        // The size counts as well: a view of the first characters of a buffer begins at the same
        // address as the whole text.
        if (place.data == text.constData() && place.size == static_cast<std::size_t>(text.size()))
            return place.item;
    }
}

void ItemTexts::notePlace(const QString& text, std::uint32_t item)
{
    const QString& held = m_texts[item];
    // Only a buffer the item holds stays where it is and as it is; a text
    // merely equal to the item, or data the item does not own, may not.
    if (held.constData() != text.constData() || held.capacity() == 0 || held.isEmpty() ||
        static_cast<std::size_t>(held.size()) > std::numeric_limits<std::uint32_t>::max())
        return;
    // The text was not found by its place just before, so it is not held yet and cannot go in
    // twice. The first place makes a table of 64.
    if ((m_placesHeld + 1) * 2 > m_places.size()) {
        std::vector<Place> old = std::move(m_places);
        m_places.assign(std::max(kFirstSlotCount, old.size() * 2), Place{});
        // holdPlace counts each place again as it goes into the new table.
        m_placesHeld = 0;
        for (const Place& place : old)
            if (place.data != nullptr)
                holdPlace(place);
    }
    holdPlace(Place{held.constData(), static_cast<std::uint32_t>(held.size()), item});
}

// Does not look for an equal place, and relies on the caller for a free one.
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
