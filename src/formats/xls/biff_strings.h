#pragma once

// The format's Unicode strings. A string may run on across CONTINUE records:
// the characters go on in the next record after a fresh option byte (the
// width may change there), formatting and phonetic runs go on raw. The text
// keeps only the characters; rich and phonetic runs are dropped.

#include "formats/xls/record_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace nupera::xls {

// Reads across the payloads of a record and its CONTINUE records.
class PieceReader {
public:
    explicit PieceReader(const std::vector<Record>& pieces);
    // Starts at byte `offset` of the payload of pieces[piece].
    PieceReader(const std::vector<Record>& pieces, size_t piece, uint32_t offset);

    bool atEnd();
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void skip(uint32_t count);
    // Moves past a piece that is used up, so that position() names the byte
    // the next read takes.
    void settle();
    // The stream position of the next byte and the position of the record it is in.
    uint32_t position() const;
    uint32_t recordOffset() const;

    // A string of the cell form: 16-bit count, or 8-bit count (sheet names).
    // A string that claims more characters than its records hold is read as
    // far as they go, as the common readers do (cutShort() tells it), unless
    // formatting or phonetic runs were to follow: those files are refused.
    QString unicodeString(bool eightBitCount);
    // Moves past such a string with the same checks, without decoding it.
    void skipUnicodeString(bool eightBitCount);
    // The last string read ran out of records before its count.
    bool cutShort() const { return m_cutShort; }

private:
    // The characters into `text`, or only past them when it is null.
    void characters(uint32_t count, bool wide, QString* text);
    void readString(bool eightBitCount, QString* text);
    const std::vector<Record>& m_pieces;
    size_t m_piece = 0;
    uint32_t m_offset = 0;
    bool m_cutShort = false;
};

// A string read from a single record payload at `offset`; `offset` moves past it.
// Throws WorkbookDamaged when it runs past `size`.
QString readUnicodeString(const char* payload, uint32_t size, uint32_t& offset, bool eightBitCount);

// The string in the cell form, 16-bit count, compressed when every character fits a byte.
QByteArray encodeUnicodeString(const QString& text);
bool fitsCompressed(QStringView text);

}  // namespace nupera::xls
