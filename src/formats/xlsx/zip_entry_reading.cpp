#include "formats/xlsx/zip_entry_reading.h"

#include "formats/xlsx/mapped_bytes.h"
#include "formats/xlsx/whole_inflate.h"
#include "formats/xlsx/xlsx_errors.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace nupera::xlsx {
namespace {

// No part the engine reads comes near these in a real workbook; a worksheet of
// a million rows is a few hundred megabytes.
constexpr zip_uint64_t kMaxEntryBytes = zip_uint64_t(1) << 30;
// Deflate expands at most about 1,000 times; real XML parts a few dozen. Small
// parts may expand as they like: they cannot exhaust memory.
constexpr zip_uint64_t kMaxExpansion = 250;
constexpr zip_uint64_t kExpansionCheckedFrom = zip_uint64_t(1) << 20;
// How much is inflated before a reader that asked is told of it.
constexpr zip_uint64_t kArrivalSliceBytes = zip_uint64_t(512) << 10;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FileHandle = std::unique_ptr<zip_file_t, FileCloser>;

// The entry's sizes, refused past the caps before anything is allocated for it.
zip_stat_t cappedStat(zip_t* archive, zip_uint64_t index, const QString& partName)
{
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        throwDamaged(QStringLiteral("%1 の大きさ").arg(partName));
    if (stat.size > kMaxEntryBytes)
        throwTooLarge(QStringLiteral("%1 が %2 MB").arg(partName).arg(stat.size >> 20));
    if (stat.size >= kExpansionCheckedFrom && (stat.valid & ZIP_STAT_COMP_SIZE) &&
        stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxExpansion)
        throwTooLarge(QStringLiteral("%1 が圧縮の %2 倍に広がります")
                          .arg(partName)
                          .arg(stat.size / std::max<zip_uint64_t>(stat.comp_size, 1)));
    return stat;
}

[[noreturn]] void throwWrongSize(const QString& partName)
{
    throwDamaged(QStringLiteral("%1 の大きさが記録と合いません").arg(partName));
}

[[noreturn]] void throwUnreadable(const QString& partName, const QString& reason)
{
    throwDamaged(QStringLiteral("%1 を読めません: %2").arg(partName, reason));
}

// The words libzip itself gives for this failure, so that an entry refused
// here reads as one libzip refused.
QString libzipText(int code, int systemCode = 0)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, code, systemCode);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

FileHandle openEntry(zip_t* archive, zip_uint64_t index, zip_flags_t flags, const QString& partName)
{
    FileHandle file(zip_fopen_index(archive, index, flags));
    if (!file)
        throwDamaged(QStringLiteral("%1 を開けません: %2").arg(partName, QString::fromUtf8(zip_strerror(archive))));
    return file;
}

// Fills the `size` bytes at `data` from the file, telling `arrived` of
// every slice; how much came before the file ended.
zip_uint64_t readSlices(zip_file_t* file, char* data, zip_uint64_t size, zip_uint64_t slice, const QString& partName,
                        const ZipPackage::Arrived& arrived)
{
    zip_uint64_t filled = 0;
    while (filled < size) {
        const zip_int64_t got = zip_fread(file, data + filled, std::min(slice, size - filled));
        if (got < 0)
            throwUnreadable(partName, QString::fromUtf8(zip_file_strerror(file)));
        if (got == 0)
            break;
        filled += static_cast<zip_uint64_t>(got);
        if (arrived)
            arrived(QByteArrayView(data, static_cast<qsizetype>(filled)), static_cast<qsizetype>(size));
    }
    return filled;
}

// Entries that libdeflate inflates: deflated, not encrypted, with the
// sizes and the CRC known. Anything else goes through libzip, which also
// refuses what it cannot read.
bool inflatesWhole(const zip_stat_t& stat)
{
    constexpr zip_uint64_t needed =
        ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    return (stat.valid & needed) == needed && stat.comp_method == ZIP_CM_DEFLATE &&
           stat.encryption_method == ZIP_EM_NONE;
}

// Checked as libzip checks an entry it inflates: the size it comes to and
// its CRC. The bytes are told of before the CRC is worked out, so that what
// uses them starts meanwhile; a mismatch still fails the read.
void inflateInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const QString& partName, QByteArray& bytes,
                 const ZipPackage::Arrived& arrived)
{
    InflateOutcome outcome;
    {
        const MappedBytes deflated(stat.comp_size);
        const FileHandle file = openEntry(archive, index, ZIP_FL_COMPRESSED, partName);
        if (readSlices(file.get(), deflated.data(), stat.comp_size, stat.comp_size, partName, {}) != stat.comp_size)
            throwUnreadable(partName, libzipText(ZIP_ER_EOF));
        bytes = QByteArray(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        outcome = inflateWhole(QByteArrayView(deflated.data(), static_cast<qsizetype>(deflated.size())), bytes);
    }
    if (outcome == InflateOutcome::WrongSize)
        throwWrongSize(partName);
    if (outcome == InflateOutcome::BadData)
        throwUnreadable(partName, libzipText(ZIP_ER_ZLIB, Z_DATA_ERROR));
    if (arrived)
        arrived(QByteArrayView(bytes), bytes.size());
    if (crc32Of(bytes) != stat.crc)
        throwUnreadable(partName, libzipText(ZIP_ER_CRC));
}

// Inflated by libzip as a stream, `arrived` told of it a slice at a time.
void streamInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const QString& partName, QByteArray& bytes,
                const ZipPackage::Arrived& arrived)
{
    const FileHandle file = openEntry(archive, index, 0, partName);
    // The declared size bounds the read: an entry that inflates past it is damaged.
    bytes = QByteArray(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_uint64_t filled =
        readSlices(file.get(), bytes.data(), stat.size, arrived ? kArrivalSliceBytes : stat.size, partName, arrived);
    if (filled != stat.size)
        throwWrongSize(partName);
    // Reading on past the end is where libzip checks the CRC.
    char extra;
    const zip_int64_t past = zip_fread(file.get(), &extra, 1);
    if (past < 0)
        throwUnreadable(partName, QString::fromUtf8(zip_file_strerror(file.get())));
    if (past > 0)
        throwWrongSize(partName);
}

}  // namespace

QByteArray readEntryStart(zip_t* archive, zip_uint64_t index, qsizetype most)
{
    const FileHandle file(zip_fopen_index(archive, index, 0));
    if (!file)
        return {};
    QByteArray start(most, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < most) {
        const zip_int64_t read = zip_fread(file.get(), start.data() + got, static_cast<zip_uint64_t>(most - got));
        if (read <= 0)
            break;
        got += static_cast<qsizetype>(read);
    }
    start.truncate(got);
    return start;
}

void readEntry(zip_t* archive, zip_uint64_t index, const QString& partName, zip_uint64_t archiveSize, QByteArray& bytes,
               const ZipPackage::Arrived& arrived, ZipPackage::Inflation inflation)
{
    const zip_stat_t stat = cappedStat(archive, index, partName);
    // A stream longer than the archive is a lie, and would be room asked for
    // in vain; refused however the entry is read.
    if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > archiveSize)
        throwWrongSize(partName);
    if (inflatesWhole(stat) && !(arrived && inflation == ZipPackage::Inflation::Stream))
        inflateInto(archive, index, stat, partName, bytes, arrived);
    else
        streamInto(archive, index, stat, partName, bytes, arrived);
}

}  // namespace nupera::xlsx
