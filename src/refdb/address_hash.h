#pragma once

// The hashes of the address index's keys, private to the index: every
// prefix of a key is hashed in one pass over it, and the hash's parts pick
// the key's bit in the filter, its slot, and the tag the slot keeps.

#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace nupera::refdb::address_hash {

inline constexpr std::uint64_t kStart = 0xcbf29ce484222325ULL;  // FNV-1a
inline constexpr std::uint64_t kFactor = 0x100000001b3ULL;
inline constexpr int kFilterBits = 20;  // 128 KiB
inline constexpr std::size_t kFilterWords = (std::size_t(1) << kFilterBits) / 64;

// The filter takes the hash's top bits; the slots take its low bits.
inline std::size_t filterBit(std::uint64_t hash) { return std::size_t(hash >> (64 - kFilterBits)); }

inline std::uint64_t step(std::uint64_t hash, char16_t unit) { return (hash ^ unit) * kFactor; }

// Spreads the bits, so that the low bits that pick a slot depend on all.
inline std::uint64_t finish(std::uint64_t hash, qsizetype length)
{
    hash ^= std::uint64_t(length);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

// Bits that pick neither the slot nor the filter bit.
inline std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32) & 0xFF; }

inline std::uint64_t hashOf(QStringView text)
{
    std::uint64_t hash = kStart;
    for (QChar c : text)
        hash = step(hash, c.unicode());
    return finish(hash, text.size());
}

}  // namespace nupera::refdb::address_hash
