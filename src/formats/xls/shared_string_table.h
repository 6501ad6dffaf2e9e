#pragma once

// The workbook's shared string table (SST). New strings are appended after
// the existing ones, so every index a cell already holds stays valid; the
// original records are written back unchanged but for the two counts, and the
// EXTSST bucket index is rebuilt for the new layout.
//
// The file's strings stay in the file's records (a view into the stream,
// which outlives the table) and are decoded when asked for: decoded, each
// would cost several times its bytes, and most are never asked for.

#include "formats/xls/record_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace nupera::xls {

class SharedStringTable {
public:
    // Reads the strings of the SST record and its CONTINUE records.
    void parse(const ContinuedRecord& sst);

    uint32_t size() const { return static_cast<uint32_t>(m_originalCount + appendedCount()); }
    // Throws WorkbookDamaged for an index past the table. Where the file's
    // cells share their strings, a string once decoded is kept until
    // releaseDecoded(), so that they share one copy of it; where most strings
    // have a cell of their own, each copy is its reader's and goes with it.
    QString at(uint32_t index) const;
    // Lets go of the decoded strings the table keeps (those nobody else holds are freed).
    void releaseDecoded();

    // The index of an equal string, appending it when there is none.
    uint32_t indexOf(const QString& text);
    // Builds the index now, so that the first append does not wait for it.
    void prepareForAppends();
    // One more cell refers to a string of the table.
    void addReference() { ++m_totalReferences; }

    bool isModified() const { return appendedCount() > 0 || m_totalReferences != m_originalTotal; }
    bool existedInFile() const { return m_original.has_value(); }

    // The SST record and its CONTINUE records, from the original bytes of
    // `stream` and the appended strings, appended to out, so that a caller
    // who has sized out for the whole stream writes them without a copy.
    void appendTo(QByteArray& out, const QByteArray& stream);
    // At least as many bytes as the appended strings add to the original records.
    qsizetype appendedSizeAtMost() const;
    // The EXTSST record for an SST written at `sstPosition` by appendTo().
    QByteArray serializeExtSst(uint32_t sstPosition) const;

private:
    // The appended strings' characters one after the other; string k of them
    // is [m_appendedStart[k], m_appendedStart[k + 1]).
    std::vector<char16_t> m_appendedCharacters;
    std::vector<size_t> m_appendedStart{0};
    size_t appendedCount() const { return m_appendedStart.size() - 1; }
    QStringView appended(size_t k) const;
    QString original(uint32_t index) const;
    bool m_keepsDecoded = false;
    mutable std::vector<QString> m_decoded;  // by index of the file's strings, once one is asked for
    // Calls f(index, text) for every string in index order.
    template <typename F>
    void forEachString(F f) const;
    // Where each string starts, and the record it starts in, counted from the
    // first byte of the SST record (set for the new strings by appendTo());
    // for the file's strings also where they are read from.
    std::vector<uint32_t> m_stringStart;
    std::vector<uint32_t> m_stringRecord;
    size_t m_originalCount = 0;
    uint32_t m_originalTotal = 0;
    uint32_t m_totalReferences = 0;
    std::optional<ContinuedRecord> m_original;
    // The last original string claimed more characters than the records
    // hold. Its count is set to what was read before anything is written
    // after it; else a reader would take the appended strings as its rest.
    struct CutShortString {
        uint32_t countStart = 0;  // from the first byte of the SST record
        uint16_t charactersRead = 0;
    };
    std::optional<CutShortString> m_cutShort;
    void noteCutShort(const std::vector<Record>& pieces, uint32_t sstOffset);
    // Open addressing over the strings' indexes, built on the first append:
    // each slot holds a string's hash and its index + 1 (0: free).
    struct Slot {
        uint32_t hash = 0;
        uint32_t indexPlusOne = 0;
    };
    std::vector<Slot> m_slots;
    void insertSlot(uint32_t hash, uint32_t index);
    void growSlots(size_t stringCount);
};

}  // namespace nupera::xls
