/*
 * Steps through a range of the stream one record at a time, checking header and payload against
 * the range's end before moving on. The stream is held by reference, so it must outlive the reader
 * and its records.
 */
#include "formats/xls/record_reader.h"

#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

namespace nupera::xls {

RecordReader::RecordReader(const QByteArray& stream, uint32_t begin, uint32_t end)
    : m_stream(stream),
      m_position(begin),
      m_end(end)
{
    if (m_end > static_cast<uint32_t>(stream.size()) || m_position > m_end)
        throwDamaged(QStringLiteral("レコードの範囲がストリームの外です"));
}

bool RecordReader::next(Record& record)
{
    if (m_position >= m_end)
        return false;
    if (m_end - m_position < kRecordHeaderSize)
        throwDamaged(QStringLiteral("ストリームの終わりでレコードが途切れています"));
    const char* header = m_stream.constData() + m_position;
    record.type = readU16(header);
    record.size = readU16(header + 2);
    record.offset = m_position;
    record.payload = header + kRecordHeaderSize;
    // Subtracting keeps the sum from overflowing. With the end at 100 and the header at 90, 6
    // bytes remain, so a size of 7 is damage.
    if (m_end - m_position - kRecordHeaderSize < record.size)
        throwDamaged(QStringLiteral("レコードがストリームの終わりを越えています"));
    m_position = record.end();
    return true;
}

}  // namespace nupera::xls
