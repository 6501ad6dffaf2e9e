#pragma once

// The items of a shared string table counted while its part is inflated,
// so that a table of tens of millions of short items (a few megabytes
// deflated, a gigabyte unpacked) is refused as soon as the count passes the
// bound, before the rest of it is unpacked: its own count and uniqueCount
// may be missing or lie.

#include "formats/xlsx/zip_package.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nupera::xlsx {

class SharedStringCount {
public:
    explicit SharedStringCount(qsizetype mostItems) : m_mostItems(mostItems) {}

    // The part's bytes inflated so far, each time a longer start of the same
    // bytes. Counts every start tag named si, whatever its prefix (as the
    // table's parse takes them), once, also when the bytes end inside it;
    // WorkbookTooLarge once there are more than the bound.
    void arrived(QByteArrayView inflated);
    qsizetype items() const { return m_items; }

private:
    const qsizetype m_mostItems;
    qsizetype m_items = 0;
    qsizetype m_tagBegin = -1;  // the '<' of a name not yet ended
    qsizetype m_lookedTo = 0;   // the bytes before are read
};

// The table's part, read as a stream and counted as it comes.
QByteArray readCountedSharedStrings(const ZipPackage& package, const QString& partName, qsizetype mostItems);

}  // namespace nupera::xlsx
