/*
 * Opens a workbook's ZIP bytes through libzip, indexes the entries by folded part name, and builds
 * a new archive in memory when parts are replaced, added or removed. Lookups turn the caller's
 * name into a key, the key into an entry index, and hand that index to libzip or to the entry
 * reader. The opened archive reads straight from the package's own byte array, so that array has
 * to outlive it. Rewriting leaves the opened archive as it is: sources are queued on a second
 * archive, libzip pulls their bytes when that one is closed, and only then is the result read
 * back.
 */
#include "formats/xlsx/zip_package.h"

#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/zip_entry_reading.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

namespace nupera::xlsx {
namespace {

// Checked before the names are indexed: 100000 entries pass, 100001 are refused.
constexpr zip_int64_t kMaxEntries = 100000;

// What libzip's refusal means, in Japanese, then libzip's own words.
QString zipErrorText(zip_error_t* error)
{
    QString reason;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        reason = QStringLiteral("ZIP の形式ではありません");
        break;
    case ZIP_ER_INCONS:
        reason = QStringLiteral("ZIP の目録と中身が食い違っています");
        break;
    case ZIP_ER_EOF:
        reason = QStringLiteral("ZIP が途中で終わっています");
        break;
    case ZIP_ER_CRC:
        reason = QStringLiteral("ZIP の中身の検査値 (CRC) が合いません");
        break;
    case ZIP_ER_COMPNOTSUPP:
        reason = QStringLiteral("対応していない圧縮方式です");
        break;
    // A missing password, a wrong one and an unsupported cipher all get the same message, since no
    // password is ever supplied here.
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        reason = QStringLiteral("ZIP が暗号化されています");
        break;
    case ZIP_ER_MEMORY:
        reason = QStringLiteral("メモリーが足りません");
        break;
    default:
        reason = QStringLiteral("ZIP として読めません");
        break;
    }
    // The strerror text belongs to the error, so it is copied into the QString here, before the
    // caller calls zip_error_fini.
    return reason + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(error));
}

// Discards instead of closing: a close would try to write changes back and can fail, which a
// destructor could not report.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Drops one reference; libzip frees the source itself when the last one goes.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// An archive over a buffer source that it may rewrite; the source outlives
// the archive so that the rewritten bytes can be read back.
struct BufferArchive {
    // Members are destroyed in reverse order, so the archive lets go of its reference before ours
    // is dropped.
    SourceHandle source;
    ZipHandle archive;
};

// The buffer source does not copy or own `bytes` (the 0 is its free flag): the caller must keep
// them alive and unmoved as long as the result is in use.
BufferArchive openBuffer(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    BufferArchive opened;
    opened.source.reset(
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error));
    if (!opened.source) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    // Opening takes over a reference only when it succeeds. With the extra one the count is 2:
    // after success one is the archive's and one is the handle's; after a failure both are still
    // ours, so one is freed by hand below and the handle frees the other.
    zip_source_keep(opened.source.get());  // the archive takes one reference, we keep ours
    opened.archive.reset(zip_open_from_source(opened.source.get(), 0, &error));
    if (!opened.archive) {
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(opened.source.get());  // the reference the archive did not take
        throwDamaged(reason);
    }
    zip_error_fini(&error);
    return opened;
}

// libzip copies a deflated entry through this as it copies an untouched
// one: the stat gives the method, both sizes and the CRC, so nothing is
// deflated again.
struct DeflatedSource {
    // Holds the entry by reference, so the caller's DeflatedEntry must live until the archive is
    // closed or discarded.
    explicit DeflatedSource(const DeflatedEntry& entry) : entry(entry) { zip_error_init(&error); }
    ~DeflatedSource() { zip_error_fini(&error); }
    DeflatedSource(const DeflatedSource&) = delete;
    DeflatedSource& operator=(const DeflatedSource&) = delete;

    // Fills `into` across piece borders and remembers where it stopped. With pieces of 3 and 5
    // bytes and `most` 4, the first call takes 3 + 1 and stops at piece 1, offset 1; the next
    // takes the remaining 4. A return of 0 means the end.
    zip_int64_t read(char* into, zip_uint64_t most)
    {
        zip_uint64_t filled = 0;
        for (; filled < most && piece < entry.pieces.size(); offset = 0, ++piece) {
            const QByteArray& bytes = entry.pieces[piece];
            const auto taken = std::min<zip_uint64_t>(static_cast<zip_uint64_t>(bytes.size() - offset), most - filled);
            std::copy_n(bytes.constData() + offset, taken, into + filled);
            filled += taken;
            offset += static_cast<qsizetype>(taken);
            // Leaves before the loop's step, which would reset the offset and skip the rest of a
            // piece that was only partly taken. An empty piece does not stop here and is passed
            // over.
            if (offset < bytes.size())
                break;
        }
        return static_cast<zip_int64_t>(filled);
    }

    const DeflatedEntry& entry;
    zip_error_t error;
    // Taken once, so that every stat of this source gives the same time.
    time_t made = time(nullptr);
    size_t piece = 0;  // where reading stands
    qsizetype offset = 0;
};

// The callback behind zip_source_function; `userdata` is the DeflatedSource and the meaning of
// `data` depends on the command.
zip_int64_t readDeflated(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& source = *static_cast<DeflatedSource*>(userdata);
    switch (command) {
    // Rewinds, so that each opening delivers the entry from its first byte.
    case ZIP_SOURCE_OPEN:
        source.piece = 0;
        source.offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return source.read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
    // Nothing is deleted here: rewrite's vector owns the DeflatedSource.
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only fields flagged as valid are believed by libzip. The method and compressed size are
        // what mark these bytes as deflated already.
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                      ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        stat->size = static_cast<zip_uint64_t>(source.entry.size);
        stat->comp_size = static_cast<zip_uint64_t>(source.entry.compressedSize());
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = source.entry.crc;
        stat->encryption_method = ZIP_EM_NONE;
        stat->mtime = source.made;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error, data, length);
    // Seeking is not offered, so libzip can only read from front to back.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Reads the whole source back; for a rewritten archive this comes after zip_close, which is what
// puts the new bytes into it.
QByteArray sourceBytes(zip_source_t* source)
{
    if (zip_source_open(source) < 0)
        throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（ZIP）。"));
    // Read straight into room for all of it, as its size says: the archive
    // is megabytes; anything past that size is appended as it comes.
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An unknown size, or one of 1 TiB or more, reserves nothing, and everything then comes
    // through the chunk loop below.
    const bool sized =
        zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size < (zip_uint64_t(1) << 40);
    QByteArray bytes(sized ? static_cast<qsizetype>(stat.size) : 0, Qt::Uninitialized);
    qsizetype filled = 0;
    // Starts positive so that the chunk loop runs even when the sized loop had no room to fill. A
    // 0 or a negative result in the first loop keeps the second from starting.
    zip_int64_t got = 1;
    while (filled < bytes.size() &&
           (got = zip_source_read(source, bytes.data() + filled, static_cast<zip_uint64_t>(bytes.size() - filled))) > 0)
        filled += static_cast<qsizetype>(got);
    // Cuts off the uninitialized tail when the source gave less than its stated size.
    bytes.truncate(filled);
    char chunk[65536];
    while (got > 0 && (got = zip_source_read(source, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<qsizetype>(got));
    // Closed before the error check, so that a failed read does not leave the source open.
    zip_source_close(source);
    if (got < 0)
        throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（ZIP）。"));
    return bytes;
}

}  // namespace

struct ZipPackage::Archive {
    BufferArchive buffer;
};

QString partKey(const QString& partName)
{
    // Backslashes are turned first, so that a leading one is stripped too: `\XL\Workbook.xml` and
    // `/xl/workbook.xml` both become `xl/workbook.xml`.
    QString key = partName;
    key.replace(u'\\', u'/');
    while (key.startsWith(u'/'))
        key.remove(0, 1);
    return key.toCaseFolded();
}

// Opens m_bytes, not the parameter, because the archive keeps pointing into the array. A throw
// from here on still releases the archive through its handles.
ZipPackage::ZipPackage(const QByteArray& bytes) : m_bytes(bytes), m_archive(std::make_unique<Archive>())
{
    m_archive->buffer = openBuffer(m_bytes);
    zip_t* archive = m_archive->buffer.archive.get();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > kMaxEntries)
        throwTooLarge(QStringLiteral("ZIP の項目が %1 個").arg(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr)
            throwDamaged(QStringLiteral("ZIP の項目名"));
        const QString key = partKey(QString::fromUtf8(name));
        // Skipped before the duplicate check, so folder entries are neither findable nor refused
        // when repeated.
        if (key.endsWith(u'/'))
            continue;  // a folder entry
        if (m_indexByKey.contains(key))
            throwDamaged(QStringLiteral("同じ名前の項目が 2 つあります: %1").arg(QString::fromUtf8(name)));
        m_indexByKey.insert(key, i);
    }
}

// Defined here, where Archive is a complete type, as the unique_ptr needs for deleting it.
ZipPackage::~ZipPackage() = default;

bool ZipPackage::contains(const QString& partName) const { return m_indexByKey.contains(partKey(partName)); }

qint64 ZipPackage::declaredSize(const QString& partName) const
{
    const auto found = m_indexByKey.constFind(partKey(partName));
    zip_stat_t stat;
    if (found == m_indexByKey.constEnd() ||
        zip_stat_index(m_archive->buffer.archive.get(), static_cast<zip_uint64_t>(*found), 0, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    // Clamped, so that a huge declared size cannot turn negative in the signed result.
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size, std::numeric_limits<qint64>::max()));
}

qint64 ZipPackage::declaredExpansion(const QString& partName) const
{
    const auto found = m_indexByKey.constFind(partKey(partName));
    zip_stat_t stat;
    constexpr zip_uint64_t sizes = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    if (found == m_indexByKey.constEnd() ||
        zip_stat_index(m_archive->buffer.archive.get(), static_cast<zip_uint64_t>(*found), 0, &stat) < 0 ||
        (stat.valid & sizes) != sizes)
        return 0;
    // Whole-number division: 1000 bytes from 300 give 3, and an entry that grew when compressed
    // gives 0. A compressed size of 0 counts as 1 to avoid dividing by zero.
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size / std::max<zip_uint64_t>(stat.comp_size, 1),
                                                      std::numeric_limits<qint64>::max()));
}

QByteArray ZipPackage::readStart(const QString& partName, qsizetype most) const
{
    const auto found = m_indexByKey.constFind(partKey(partName));
    // A missing part is an empty answer here, whereas readInto throws for it.
    if (found == m_indexByKey.constEnd())
        return {};
    return readEntryStart(m_archive->buffer.archive.get(), static_cast<zip_uint64_t>(*found), most);
}

QByteArray ZipPackage::read(const QString& partName) const
{
    QByteArray bytes;
    readInto(partName, bytes, Arrived());
    return bytes;
}

void ZipPackage::readInto(const QString& partName, QByteArray& bytes, const Arrived& arrived, Inflation inflation) const
{
    const auto found = m_indexByKey.constFind(partKey(partName));
    if (found == m_indexByKey.constEnd())
        throwDamaged(QStringLiteral("%1 がありません").arg(partName));
    zip_t* archive = m_archive->buffer.archive.get();
    readEntry(archive, static_cast<zip_uint64_t>(*found), partName, static_cast<zip_uint64_t>(m_bytes.size()), bytes,
              arrived, inflation);
}

QByteArray ZipPackage::rewrite(const std::map<QString, DeflatedEntry>& written, const std::set<QString>& removed) const
{
    // A new archive, entry by entry in the old order: an untouched entry is
    // copied as its compressed bytes (ZIP_FL_COMPRESSED), with its method.
    // Declared first: the archive reads them until it is closed or discarded.
    std::vector<std::unique_ptr<DeflatedSource>> deflatedSources;
    zip_error_t error;
    zip_error_init(&error);
    BufferArchive target;
    target.source.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target.source)
        throw std::bad_alloc();
    // The same reference arrangement as in openBuffer; here our reference is what lets the result
    // be read after zip_close.
    zip_source_keep(target.source.get());
    target.archive.reset(zip_open_from_source(target.source.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!target.archive) {
        zip_source_free(target.source.get());
        throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（ZIP）。"));
    }
    zip_t* archive = target.archive.get();
    zip_t* original = m_archive->buffer.archive.get();
    // Needs no cleanup of its own: the throw unwinds `target`, which discards the half-built
    // archive.
    auto fail = [archive]() {
        throw Error(
            ErrorCode::WorkbookSaveFailed,
            QStringLiteral("保存するブックを作れませんでした（%1）。").arg(QString::fromUtf8(zip_strerror(archive))));
    };
    std::set<QString> removedKeys, writtenKeys;
    for (const QString& name : removed)
        removedKeys.insert(partKey(name));
    // Points into the caller's map, which stays unchanged during the call.
    std::map<QString, const DeflatedEntry*> writtenByKey;
    for (const auto& [name, entry] : written)
        writtenByKey[partKey(name)] = &entry;
    auto addSource = [&](const char* name, zip_source_t* source) {
        if (source == nullptr)
            fail();
        // The archive owns the source only once the add succeeds, hence the free on failure.
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
        return static_cast<zip_uint64_t>(index);
    };
    auto addDeflated = [&](const char* name, const DeflatedEntry& entry) {
        deflatedSources.push_back(std::make_unique<DeflatedSource>(entry));
        addSource(name, zip_source_function(archive, readDeflated, deflatedSources.back().get()));
    };
    const zip_int64_t count = zip_get_num_entries(original, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(original, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr)
            fail();
        const QString key = partKey(QString::fromUtf8(name));
        // Removal is looked at first: a part both removed and written loses its old place and is
        // appended at the end with the new content.
        if (removedKeys.count(key))
            continue;
        if (const auto replaced = writtenByKey.find(key); replaced != writtenByKey.end()) {
            addDeflated(name, *replaced->second);
            writtenKeys.insert(key);
            continue;
        }
        zip_stat_t stat;
        if (zip_stat_index(original, static_cast<zip_uint64_t>(i), 0, &stat) < 0)
            fail();
        const zip_uint64_t index =
            addSource(name, zip_source_zip(archive, original, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED, 0, -1));
        // Keeps a stored entry stored; under the default method libzip would deflate it.
        if (zip_set_file_compression(archive, index, stat.comp_method, 0) < 0)
            fail();
    }
    // What matched no copied entry is new and goes at the end. Its name keeps the caller's case,
    // as only keys are folded: `/xl/New.xml` is added as `xl/New.xml`.
    for (const auto& [name, entry] : written) {
        if (writtenKeys.count(partKey(name)))
            continue;
        QString entryName = name;
        while (entryName.startsWith(u'/'))
            entryName.remove(0, 1);
        addDeflated(entryName.toUtf8().constData(), entry);
    }
    // The queued sources are read only now, so the original archive and the deflated sources must
    // still be alive. After a failure the archive still exists, and `fail` can ask it for the
    // reason.
    if (zip_close(archive) < 0)
        fail();
    // Without the release the handle would discard an archive that is already freed.
    target.archive.release();  // closed: zip_close freed it
    return sourceBytes(target.source.get());
}

}  // namespace nupera::xlsx
