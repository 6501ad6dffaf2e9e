/*
 * Builds little-endian 16-bit, 32-bit and double values from single bytes and takes them apart
 * again, so neither the machine's byte order nor the alignment of the pointer matters. The wider
 * helpers rest on the narrower ones, down to readU16 and writeU16, and the append functions add
 * the resulting bytes to the end of a QByteArray.
 */
#pragma once

// Little-endian access to the bytes of a stream. Every read is checked by the
// caller against the view's size; these helpers only assemble the numbers.

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace nupera::xls {

inline uint8_t readU8(const char* p) { return static_cast<uint8_t>(p[0]); }

inline uint16_t readU16(const char* p)
{
    // char may be signed, so each byte goes through uint8_t first; otherwise 0x80 and above would
    // be sign-extended over the other bits. Bytes 34 12 give 0x1234.
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

inline uint32_t readU32(const char* p)
{
    return static_cast<uint32_t>(readU16(p)) | (static_cast<uint32_t>(readU16(p + 2)) << 16);
}

inline double readDouble(const char* p)
{
    uint64_t bits = static_cast<uint64_t>(readU32(p)) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
    double value;
    // Copying the bit pattern keeps to the aliasing rules, which a pointer cast would break.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void writeU16(char* p, uint16_t value)
{
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>(value >> 8);
}

inline void writeU32(char* p, uint32_t value)
{
    writeU16(p, static_cast<uint16_t>(value & 0xFFFF));
    writeU16(p + 2, static_cast<uint16_t>(value >> 16));
}

inline void appendU8(QByteArray& out, uint8_t value) { out.append(static_cast<char>(value)); }

inline void appendU16(QByteArray& out, uint16_t value)
{
    char bytes[2];
    writeU16(bytes, value);
    out.append(bytes, 2);
}

inline void appendU32(QByteArray& out, uint32_t value)
{
    char bytes[4];
    writeU32(bytes, value);
    out.append(bytes, 4);
}

inline void appendDouble(QByteArray& out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    appendU32(out, static_cast<uint32_t>(bits >> 32));
}

// A record written from scratch: type, size, payload.
inline void appendRecord(QByteArray& out, uint16_t type, const QByteArray& payload)
{
    appendU16(out, type);
    appendU16(out, static_cast<uint16_t>(payload.size()));
    out.append(payload);
}

}  // namespace nupera::xls
