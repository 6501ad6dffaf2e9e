#pragma once

// The ZIP container of a workbook package. Entries are read with caps on their
// size and on how far they expand, so that a ZIP bomb is refused instead of
// filling memory. Saving rewrites the archive in memory: every entry the edit
// did not replace keeps its compressed bytes as they were.

#include "formats/xlsx/chunked_deflate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>

struct zip;
struct zip_source;

namespace nupera::xlsx {

// A part's name as the package compares it: no leading slash, forward
// slashes, case folded (part names are case-insensitive).
QString partKey(const QString& partName);

class ZipPackage {
public:
    // Throws NotCompoundFile-free errors only: WorkbookDamaged for a broken
    // or ambiguous archive (two entries whose names differ only in case).
    explicit ZipPackage(const QByteArray& bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool contains(const QString& partName) const;
    // The uncompressed size the archive's directory gives the entry, unchecked;
    // 0 when there is no such entry.
    qint64 declaredSize(const QString& partName) const;
    // How many times the entry's directory says it expands, unchecked; 0 when
    // it does not say or there is no such entry.
    qint64 declaredExpansion(const QString& partName) const;
    // The entry's uncompressed bytes; WorkbookDamaged when there is none,
    // WorkbookTooLarge past the caps.
    QByteArray read(const QString& partName) const;
    // At most the first `most` bytes of the entry, uncapped and unchecked
    // (empty when there is none), to look at before the whole is read.
    QByteArray readStart(const QString& partName, qsizetype most) const;
    // The same into `bytes`, telling `arrived` of the bytes inflated so far
    // (and how many there will be) as they come, so that they can be used
    // before the last. `bytes` is the caller's, so that what uses them can
    // be stopped before they go, also when the read fails.
    // A deflated entry is inflated whole and told of at once (the fastest
    // way), unless `inflation` asks for it as a stream, a slice at a time,
    // so that `arrived` can refuse it (by throwing) before the rest of it is
    // inflated.
    using Arrived = std::function<void(QByteArrayView inflated, qsizetype size)>;
    enum class Inflation { Whole, Stream };
    void readInto(const QString& partName, QByteArray& bytes, const Arrived& arrived,
                  Inflation inflation = Inflation::Whole) const;

    // Replaced or added entries, deflated already, and removed ones;
    // everything else is copied with its compressed bytes unchanged.
    // Returns the new archive.
    QByteArray rewrite(const std::map<QString, DeflatedEntry>& written, const std::set<QString>& removed) const;

private:
    QByteArray m_bytes;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QHash<QString, qint64> m_indexByKey;
};

}  // namespace nupera::xlsx
