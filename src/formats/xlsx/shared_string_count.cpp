#include "formats/xlsx/shared_string_count.h"

#include "formats/xlsx/shared_string_reader.h"

namespace nupera::xlsx {
namespace {

// A tag's name goes on to the first of these.
bool endsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

}  // namespace

void SharedStringCount::arrived(QByteArrayView inflated)
{
    const char* const bytes = inflated.data();
    const qsizetype size = inflated.size();
    for (;;) {
        if (m_tagBegin < 0) {
            m_tagBegin = inflated.indexOf('<', m_lookedTo);
            if (m_tagBegin < 0) {
                m_lookedTo = size;
                return;
            }
            m_lookedTo = m_tagBegin + 1;
        }
        while (m_lookedTo < size && !endsName(bytes[m_lookedTo]))
            ++m_lookedTo;
        if (m_lookedTo == size)
            return;  // the name goes on in the next slice, read from where it stopped
        // An end tag, a comment, a declaration or an instruction names no item.
        const QByteArrayView name(bytes + m_tagBegin + 1, m_lookedTo - m_tagBegin - 1);
        const bool startTag = !name.startsWith('/') && !name.startsWith('!') && !name.startsWith('?');
        if (startTag && name.sliced(name.lastIndexOf(':') + 1) == "si" && ++m_items > m_mostItems)
            throwTooManySharedStrings(m_mostItems);
        m_tagBegin = -1;
    }
}

QByteArray readCountedSharedStrings(const ZipPackage& package, const QString& partName, qsizetype mostItems)
{
    SharedStringCount count(mostItems);
    QByteArray bytes;
    package.readInto(
        partName, bytes, [&count](QByteArrayView inflated, qsizetype) { count.arrived(inflated); },
        ZipPackage::Inflation::Stream);
    return bytes;
}

}  // namespace nupera::xlsx
