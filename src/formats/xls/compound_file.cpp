/*
 * Reads an OLE2 compound file into a tree of CompoundEntry nodes held in memory and writes such a
 * tree out again, using libgsf for the container format. Both parse() and read() check the first
 * 512 bytes, then hand a libgsf input to readTree, which copies every storage and stream, so
 * nothing in the result depends on the input any more. writeTo() walks the same tree in the same
 * order. Failures leave as exceptions, and the smart pointers release the libgsf objects on the
 * way out.
 */
#include "formats/xls/compound_file.h"

#include "base/save_failure.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/globals.h"
#include "formats/xls/xls_errors.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace nupera::xls {
namespace {

// Drops one reference, so a GsfPtr must be given a reference of its own, as the gsf constructors
// and child lookups return.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object != nullptr)
            g_object_unref(object);
    }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// libgsf reports damaged files through GLib's log as well; the engine
// reports them itself, as an Error, so the log stays quiet meanwhile.
class QuietGsfLog {
public:
    // GLib's log handlers belong to the whole process, so messages from other threads in these
    // domains are silenced too while an object lives. G_LOG_LEVEL_ERROR is left out and still
    // reaches the usual handler.
    QuietGsfLog()
    {
        for (size_t i = 0; i < kDomains; ++i)
            m_handlers[i] = g_log_set_handler(
                kDomainNames[i], static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR),
                [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    }
    ~QuietGsfLog()
    {
        for (size_t i = 0; i < kDomains; ++i)
            g_log_remove_handler(kDomainNames[i], m_handlers[i]);
    }
    // A copy would remove the same handlers a second time.
    QuietGsfLog(const QuietGsfLog&) = delete;
    QuietGsfLog& operator=(const QuietGsfLog&) = delete;

private:
    static constexpr size_t kDomains = 4;
    static constexpr const char* kDomainNames[kDomains] = {"libgsf:msole", "libgsf", "GLib-GObject", nullptr};
    guint m_handlers[kDomains] = {};
};

constexpr int kMaxDepth = 32;  // storages nest only a few levels in real files

// Copies the children of one storage into `into`, depth first and in the container's order. A
// failure anywhere abandons the whole tree.
void readChildren(GsfInfile* storage, CompoundEntry& into, qint64 fileSize, int depth)
{
    // The root's children are read at depth 0, so the limit also bounds the recursion when a
    // damaged directory nests without end.
    if (depth > kMaxDepth)
        throwDamaged(QStringLiteral("ストレージの入れ子が深すぎます"));
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        GsfPtr<GsfInput> child(gsf_infile_child_by_index(storage, i));
        if (!child)
            throwDamaged(QStringLiteral("複合ファイルの項目を開けません"));
        CompoundEntry entry;
        entry.name = QString::fromUtf8(gsf_input_name(child.get()));
        auto* childStorage = GSF_INFILE(child.get());
        // libgsf answers -1 for a stream, while an empty storage has 0 children and is kept as a
        // storage.
        if (gsf_infile_num_children(childStorage) >= 0) {
            entry.isStorage = true;
            guint8 clsid[16] = {};
            gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid);
            entry.classId = QByteArray(reinterpret_cast<const char*>(clsid), 16);
            readChildren(childStorage, entry, fileSize, depth + 1);
        } else {
            const gsf_off_t size = gsf_input_size(child.get());
            // Checked before the resize: a stream cannot be larger than its file, and a damaged
            // size would otherwise ask for a huge allocation.
            if (size < 0 || size > fileSize)
                throwDamaged(QStringLiteral("ストリームの大きさがファイルを超えています"));
            entry.data.resize(static_cast<qsizetype>(size));
            if (size > 0 && gsf_input_read(child.get(), static_cast<size_t>(size),
                                           reinterpret_cast<guint8*>(entry.data.data())) == nullptr)
                throwDamaged(QStringLiteral("ストリームを最後まで読めません"));
        }
        into.children.push_back(std::move(entry));
    }
}

// Writes the entries depth first. Each child is finished and closed before the next begins, and a
// storage is closed after its contents.
void writeChildren(GsfOutfile* storage, const CompoundEntry& from)
{
    for (const CompoundEntry& entry : from.children) {
        const QByteArray name = entry.name.toUtf8();
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(storage, name.constData(), entry.isStorage));
        if (!child)
            throw Error(ErrorCode::WorkbookSaveFailed,
                        QStringLiteral("複合ファイルの項目「%1」を書き込めません。").arg(entry.name));
        if (entry.isStorage) {
            // An entry whose class ID is not the full 16 bytes is written without one; libgsf
            // reads 16 bytes from the pointer.
            if (entry.classId.size() == 16)
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.get()),
                                               reinterpret_cast<const guint8*>(entry.classId.constData()));
            writeChildren(GSF_OUTFILE(child.get()), entry);
        } else {
            // Handed to the entry's writer, which may call it many times to give the stream in
            // pieces. It refers to this iteration's child and entry, so a writer must not keep it.
            auto write = [&](const char* bytes, size_t size) {
                if (size > 0 && !gsf_output_write(child.get(), size, reinterpret_cast<const guint8*>(bytes)))
                    throw Error(ErrorCode::WorkbookSaveFailed,
                                QStringLiteral("ストリーム「%1」を書き込めません。").arg(entry.name));
            };
            // A writer takes precedence, and the entry's data is then ignored.
            if (entry.writer)
                entry.writer(write);
            else
                write(entry.data.constData(), static_cast<size_t>(entry.data.size()));
        }
        gsf_output_close(child.get());
    }
}

}  // namespace

bool hasCompoundFileSignature(const QByteArray& header)
{
    static const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    // The length test comes first, which also guarantees a full header to whoever reads fields
    // from it afterwards.
    return header.size() >= 512 && std::memcmp(header.constData(), kSignature, 8) == 0;
}

namespace {
// Excel 2.1 to 4.0 wrote the records straight into the file, with no compound file around them.
bool isBareOldWorkbook(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return false;
    const uint16_t type = readU16(bytes.constData());
    return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809;
}
}  // namespace

namespace {
// The checks the first bytes allow, before libgsf walks the sectors.
void checkHeader(const QByteArray& header)
{
    // Asked before the general refusal, so that an old workbook is reported as too old and not as
    // some unknown file.
    if (!hasCompoundFileSignature(header) && isBareOldWorkbook(header))
        throwFormatTooOld();
    if (!hasCompoundFileSignature(header))
        throw Error(
            ErrorCode::NotCompoundFile,
            QStringLiteral("Excel のブック（.xls、.xlsx、.xlsm）ではありません。ファイルの形式を確かめて下さい。"));
}

// Every stream of `input` copied out; `header` is its first 512 bytes, checked already.
CompoundFile readTree(GsfInput* input, const QByteArray& header, qint64 fileSize)
{
    CompoundFile file;
    // The header stores the sector size as a power of two: 12 means 4096, and anything else is
    // taken as 512. It is kept so that writeTo() uses the same size.
    const int sectorShift = readU16(header.constData() + 0x1E);
    file.sectorSize = sectorShift == 12 ? 4096 : 512;
    GError* rawError = nullptr;
    GsfPtr<GsfInfile> infile(gsf_infile_msole_new(input, &rawError));
    // Takes over the GError so that it is freed; the exception below carries its own text.
    std::unique_ptr<GError, GErrorFree> error(rawError);
    if (!infile)
        throwDamaged(QStringLiteral("複合ファイルのセクタや目録がつながっていません"));
    guint8 clsid[16] = {};
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), clsid);
    file.root.isStorage = true;
    file.root.classId = QByteArray(reinterpret_cast<const char*>(clsid), 16);
    readChildren(infile.get(), file.root, fileSize, 0);
    return file;
}

// Reads up to 512 bytes from the start without moving the descriptor's offset. pread may return
// less than asked, hence the loop. At the end of the file or on an error the header stays short,
// and checkHeader then refuses it.
QByteArray headerAt(int fd, const SaveSystemCalls& calls)
{
    QByteArray header(512, '\0');
    qsizetype filled = 0;
    while (filled < header.size()) {
        const ssize_t got =
            calls.pread(fd, header.data() + filled, static_cast<size_t>(header.size() - filled), filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    header.truncate(filled);
    return header;
}

// A bigger buffer than stdio's own: the sectors of a stream are often
// scattered, and neighbours are then read from the buffer, not the system.
constexpr size_t kReadBufferBytes = 64 * 1024;
}  // namespace

CompoundFile CompoundFile::parse(const QByteArray& fileBytes)
{
    checkHeader(fileBytes);
    const QuietGsfLog quiet;
    gsf_init();
    // FALSE leaves the bytes with the caller: libgsf reads them in place, so they must stay
    // unchanged until readTree has copied the streams.
    GsfPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(fileBytes.constData()), fileBytes.size(), FALSE));
    return readTree(input.get(), fileBytes, fileBytes.size());
}

CompoundFile CompoundFile::read(int fd, const QString& path, const SaveSystemCalls& calls)
{
    const QByteArray header = headerAt(fd, calls);
    checkHeader(header);
    const QuietGsfLog quiet;
    gsf_init();
    // Closing the stdio stream closes its descriptor, so it gets a duplicate and the caller's
    // stays open. The two share one file offset, which therefore moves as the stream reads.
    const int copy = ::dup(fd);
    FILE* stream = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (stream == nullptr) {
        if (copy >= 0)
            ::close(copy);
        throw Error(ErrorCode::WorkbookUnreadable, QStringLiteral("ファイル「%1」を読み込めません。").arg(path));
    }
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(stream, nullptr, _IOFBF, kReadBufferBytes);
    // Reads from the file's start whatever the descriptor's offset.
    std::rewind(stream);
    const QByteArray name = path.toUtf8();
    GsfPtr<GsfInput> input(gsf_input_stdio_new_FILE(name.isEmpty() ? "workbook" : name.constData(), stream, FALSE));
    // No input has taken over the stream here, so it must be closed by hand; otherwise the input
    // closes it when released.
    if (!input) {
        std::fclose(stream);
        throw Error(ErrorCode::WorkbookUnreadable, QStringLiteral("ファイル「%1」を読み込めません。").arg(path));
    }
    return readTree(input.get(), header, gsf_input_size(input.get()));
}

// Looks only at the root's direct children and returns the first match. The pointer leads into the
// tree itself, so a change made through it is what writeTo() writes.
CompoundEntry* CompoundFile::findRootStream(const QString& name)
{
    for (CompoundEntry& entry : root.children)
        if (!entry.isStorage && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// Writes from the descriptor's current offset, and fdopen with "wb" does not truncate, so the
// caller provides an empty file positioned at its start. The descriptor stays open afterwards.
void CompoundFile::writeTo(int fd) const
{
    const QuietGsfLog quiet;
    gsf_init();
    const int copy = ::dup(fd);
    FILE* stream = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
    if (stream == nullptr) {
        // Saved first, because close() may overwrite errno.
        const int failure = errno;
        if (copy >= 0)
            ::close(copy);
        throw ContentsWriteFailed(copy >= 0 ? "fdopen" : "dup", failure);
    }
    GsfPtr<GsfOutput> sink(gsf_output_stdio_new_FILE("workbook", stream, FALSE));  // closes `stream`
    if (!sink) {
        std::fclose(stream);
        throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存用の一時ファイルに書き込めません。"));
    }
    GsfPtr<GsfOutfile> outfile(gsf_outfile_msole_new_full(sink.get(), static_cast<guint>(sectorSize), 64));
    if (!outfile)
        throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("複合ファイルを作れません。"));
    if (root.classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile.get()),
                                       reinterpret_cast<const guint8*>(root.classId.constData()));
    writeChildren(outfile.get(), root);
    // Closing the container writes what ties the streams together, such as the sector tables and
    // the directory, so it must happen while the sink is still open.
    const bool written = gsf_output_close(GSF_OUTPUT(outfile.get()));
    outfile.reset();
    // The sink's close flushes stdio's buffer, so a full disk may show up only here.
    const bool closed = gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get());
    // The stdio sink records the system's errno as its error's code.
    const GError* sinkError = gsf_output_error(sink.get());
    // Any of the three signs counts as failure. Without a usable system code EIO stands in, so the
    // exception does not carry zero.
    if (!written || !closed || sinkError != nullptr)
        throw ContentsWriteFailed("write", sinkError != nullptr && sinkError->code > 0 ? sinkError->code : EIO);
}

}  // namespace nupera::xls
