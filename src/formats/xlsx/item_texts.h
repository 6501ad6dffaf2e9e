#pragma once

// The texts of the shared string items in their order, with the plain items
// found by their text. A run looks a text up for every cell it writes, and
// most of its texts are new: each slot keeps part of its text's hash, so
// that a probe compares texts only when that part matches, and eight bytes a
// slot keep the table small in the cache and in memory. A text handed over
// again in the very buffer an item holds (a run gives each postal code in
// one buffer of its own, row after row) is found by where it lies, without
// hashing or comparing it.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nupera::xlsx {

// The items a part holds, their texts one after another in one buffer: a
// table of millions of short items would otherwise hold a text of its own,
// and its heap block, for each.
class ReadItems {
public:
    void add(QStringView text, bool plain);
    // Another piece's items after these.
    void append(const ReadItems& more);
    qsizetype size() const { return static_cast<qsizetype>(m_ends.size()); }
    QStringView text(qsizetype index) const;
    bool isPlain(qsizetype index) const { return m_plain[static_cast<std::size_t>(index)]; }
    // Gives back the room the buffers grew into and did not use.
    void squeeze();

private:
    QString m_chars;
    std::vector<qsizetype> m_ends;
    std::vector<bool> m_plain;
};

class ItemTexts {
public:
    ItemTexts();

    qsizetype size() const { return m_read.size() + static_cast<qsizetype>(m_texts.size()); }
    // index must lie within 0 … size() - 1.
    QString at(qsizetype index) const;
    QStringView view(qsizetype index) const;

    // The part's items, before any other: each plain one is found by its
    // text from now on unless an earlier one has the same text.
    void adopt(ReadItems read);

    // A plain item is found by its text from now on, unless an earlier plain
    // item has the same text: the first one stays. A rich item never is.
    void append(const QString& text, bool plain);
    // The first plain item with exactly this text, or -1.
    qsizetype findPlain(QStringView text) const;
    // The same, with the text appended as a new plain item when there is none.
    qsizetype findOrAppendPlain(const QString& text);
    // Room for `more` items, so that a run appending one for each row does
    // not grow the table again and again.
    void reserve(qsizetype more);
    // Asks for the memory the look-ups of the texts will read, without
    // waiting for it: the place of each, and the slot of those not found there.
    void prefetchFor(std::span<const QStringView> texts) const;

private:
    struct Slot {
        std::uint32_t hashTag = 0;  // the hash's high half: its low bits are the slot's place
        std::uint32_t item = 0;     // the item's index + 1; 0 for an empty slot
    };

    struct Place {
        const QChar* data = nullptr;  // null for an empty place
        std::uint32_t size = 0;
        std::uint32_t item = 0;
    };

    std::uint64_t hashOf(QStringView text) const;
    // The slot holding an equal plain text, or the empty slot where it goes.
    std::size_t slotFor(QStringView text, std::uint64_t hash) const;
    void pushText(const QString& text);
    // The item just pushed goes into the slot slotFor gave.
    void holdLastAsPlain(std::size_t slot, std::uint64_t hash);
    void makeRoomFor(std::size_t plainItems);
    // -1 unless the text lies where an item found by its place lies.
    qsizetype findByPlace(QStringView text) const;
    // Item `item` was found for a text in the item's own buffer.
    void notePlace(const QString& text, std::uint32_t item);
    void holdPlace(const Place& place);

    // An item appended after the part's items.
    const QString& added(std::uint32_t item) const { return m_texts[item - static_cast<std::size_t>(m_read.size())]; }

    ReadItems m_read;
    std::vector<QString> m_texts;  // the items after the part's
    std::vector<Slot> m_slots;  // open addressing, a power of two long, at most half in use
    std::size_t m_plainItems = 0;
    // Places of items in the buffers they hold, which stay as long as the
    // items do: open addressing, a power of two long, at most half in use.
    std::vector<Place> m_places;
    std::size_t m_placesHeld = 0;
    // Random for each process, as Qt's own hashes are: a file cannot be made
    // of texts that all fall into the same few slots.
    std::size_t m_seed;
};

}  // namespace nupera::xlsx
