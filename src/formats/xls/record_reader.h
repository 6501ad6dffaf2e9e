#pragma once

// Iteration over the records of one stream, bounded by the stream: a record
// whose payload would run past the end is damage, never a read past it.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace nupera::xls {

namespace record_type {
inline constexpr uint16_t kFormula = 0x0006;
// FORMULA under its BIFF3 and BIFF4 numbers, which some writers still put in BIFF8 sheets.
inline constexpr uint16_t kOldFormula = 0x0406;
inline constexpr uint16_t kOlderFormula = 0x0206;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kDefColWidth = 0x0055;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kWsBool = 0x0081;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kPalette = 0x0092;
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kRString = 0x00D6;
inline constexpr uint16_t kDbCell = 0x00D7;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kExtSst = 0x00FF;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kIndex = 0x020B;
inline constexpr uint16_t kArray = 0x0221;
inline constexpr uint16_t kDefaultRowHeight = 0x0225;
inline constexpr uint16_t kTable = 0x0236;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kShrFmla = 0x04BC;
inline constexpr uint16_t kBof = 0x0809;
}  // namespace record_type

inline constexpr int kRecordHeaderSize = 4;
inline constexpr int kMaxRecordPayload = 8224;

// One record, as a view into the stream it came from.
struct Record {
    const char* payload = nullptr;
    uint32_t offset = 0;  // stream position of the header
    uint16_t type = 0;
    uint16_t size = 0;  // payload bytes

    uint32_t end() const { return offset + kRecordHeaderSize + size; }
};

class RecordReader {
public:
    RecordReader(const QByteArray& stream, uint32_t begin, uint32_t end);
    // False at the end of the range. Throws WorkbookDamaged for a record that
    // does not fit.
    bool next(Record& record);
    uint32_t position() const { return m_position; }

private:
    const QByteArray& m_stream;
    uint32_t m_position;
    uint32_t m_end;
};

// A record and the CONTINUE records right after it, as payload pieces.
struct ContinuedRecord {
    Record first;
    std::vector<Record> pieces;  // first, then every CONTINUE
    uint32_t end() const { return pieces.back().end(); }
};

}  // namespace nupera::xls
