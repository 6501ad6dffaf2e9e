// An entry is read only when its bytes are what the archive records of
// them: the size it inflates to, its CRC and its compressed size. Anything
// else is refused as a damaged workbook, without asking for the room a
// record claims; deflated and stored entries alike.

#include "base/error.h"
#include "formats/xlsx/zip_package.h"
#include "package_builder.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace nupera::xlsx::test {
namespace {

const QString kName = QStringLiteral("xl/worksheets/sheet1.xml");

// Large enough for several deflate blocks, and not so regular that it
// expands past the cap on expansion.
QByteArray entryBytes()
{
    QByteArray bytes;
    for (int row = 1; row <= 20000; ++row)
        bytes += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><v>" +
                 QByteArray::number(row * 7919 % 100003) + "</v></c></row>";
    return bytes;
}

// Where a field lies after the signature of a local header and of a
// central directory entry.
struct Field {
    int local, central;
};
constexpr Field kCrc{14, 16};
constexpr Field kCompressedSize{18, 20};
constexpr Field kSize{22, 24};

quint32 fieldOf(const QByteArray& zip, Field field)
{
    return qFromLittleEndian<quint32>(zip.constData() + zip.indexOf("PK\x01\x02") + field.central);
}

// The archive of one entry with a field recorded otherwise, in both headers.
QByteArray recordedAs(QByteArray zip, Field field, quint32 value)
{
    qToLittleEndian(value, zip.data() + field.local);
    qToLittleEndian(value, zip.data() + zip.indexOf("PK\x01\x02") + field.central);
    return zip;
}

// Where the first entry's compressed bytes begin, after its local header.
qsizetype dataOffset(const QByteArray& zip)
{
    return 30 + qFromLittleEndian<quint16>(zip.constData() + 26) + qFromLittleEndian<quint16>(zip.constData() + 28);
}

// What reading the entry through `read` throws: its error, or nothing.
template <typename Read>
std::optional<Error> errorOf(const QByteArray& zip, const Read& read)
{
    try {
        const ZipPackage package(zip);
        read(package);
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

TEST(XlsxZipPackage, EntriesReadAsWrittenWhetherDeflatedOrStored)
{
    const QByteArray bytes = entryBytes();
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        const ZipPackage package(zipOf({{kName, bytes}}, stored));
        EXPECT_EQ(package.read(kName), bytes);
        QByteArray into;
        QByteArrayView lastArrived;
        package.readInto(kName, into, [&](QByteArrayView inflated, qsizetype size) {
            EXPECT_EQ(size, bytes.size());
            EXPECT_GE(inflated.size(), lastArrived.size());
            lastArrived = inflated;
        });
        EXPECT_EQ(into, bytes);
        EXPECT_EQ(lastArrived.size(), bytes.size());
    }
}

TEST(XlsxZipPackage, ADeflatedEntryReadAsAStreamComesInSlicesAndAReaderCanStopIt)
{
    const QByteArray bytes = entryBytes().repeated(3);
    const QByteArray zip = zipOf({{kName, bytes}});
    const ZipPackage package(zip);
    EXPECT_GT(package.declaredExpansion(kName), 1);
    for (const auto inflation : {ZipPackage::Inflation::Whole, ZipPackage::Inflation::Stream}) {
        const bool streamed = inflation == ZipPackage::Inflation::Stream;
        SCOPED_TRACE(streamed ? "as a stream" : "whole");
        QByteArray into;
        int arrivals = 0;
        package.readInto(
            kName, into, [&](QByteArrayView, qsizetype) { ++arrivals; }, inflation);
        EXPECT_EQ(into, bytes);
        EXPECT_EQ(arrivals > 1, streamed) << arrivals << " arrivals";
        // A reader that refuses what came first: nothing after it is inflated.
        qsizetype lastArrived = 0;
        const std::optional<Error> refused = errorOf(zip, [&](const ZipPackage& refusing) {
            QByteArray stopped;
            refusing.readInto(
                kName, stopped,
                [&](QByteArrayView inflated, qsizetype) {
                    lastArrived = inflated.size();
                    throw Error(ErrorCode::WorkbookTooLarge, QStringLiteral("refused"));
                },
                inflation);
        });
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->code(), ErrorCode::WorkbookTooLarge);
        EXPECT_EQ(lastArrived < bytes.size(), streamed) << lastArrived << " of " << bytes.size() << " bytes";
    }
}

TEST(XlsxZipPackage, AnEntryUnlikeItsRecordIsRefusedAsDamaged)
{
    const QByteArray bytes = entryBytes();
    const QByteArray deflated = zipOf({{kName, bytes}});
    const QByteArray stored = zipOf({{kName, bytes}}, true);
    const quint32 size = fieldOf(deflated, kSize);
    const quint32 compressed = fieldOf(deflated, kCompressedSize);
    QByteArray badBlock = deflated;
    badBlock[dataOffset(deflated)] = char(0xff);  // the first block of a type deflate does not have

    struct Case {
        const char* why;
        QByteArray zip;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"a wrong CRC", recordedAs(deflated, kCrc, fieldOf(deflated, kCrc) ^ 1), "を読めません"},
        {"a wrong CRC, stored", recordedAs(stored, kCrc, fieldOf(stored, kCrc) ^ 1), "を読めません"},
        {"inflating past its size", recordedAs(deflated, kSize, size - 1), "大きさが記録と合いません"},
        {"inflating short of its size", recordedAs(deflated, kSize, size + 1), "大きさが記録と合いません"},
        {"its compressed bytes cut short", recordedAs(deflated, kCompressedSize, compressed - 64), "読めません"},
        {"compressed bytes past the archive", recordedAs(deflated, kCompressedSize, 0x7fffff00), ""},
        {"a block deflate does not have", badBlock, "を読めません"},
    };
    const std::vector<std::pair<const char*, std::function<void(const ZipPackage&)>>> reads = {
        {"whole", [](const ZipPackage& package) { package.read(kName); }},
        {"told as it comes",
         [](const ZipPackage& package) {
             QByteArray into;
             package.readInto(kName, into, [](QByteArrayView, qsizetype) {});
         }},
        {"as a stream",
         [](const ZipPackage& package) {
             QByteArray into;
             package.readInto(
                 kName, into, [](QByteArrayView, qsizetype) {}, ZipPackage::Inflation::Stream);
         }},
    };
    for (const auto& [why, zip, said] : cases) {
        for (const auto& [how, read] : reads) {
            SCOPED_TRACE(std::string(why) + ", read " + how);
            const std::optional<Error> error = errorOf(zip, read);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->code(), ErrorCode::WorkbookDamaged);
            EXPECT_TRUE(error->description().contains(QString::fromUtf8(said))) << error->description().toStdString();
        }
    }
}

}  // namespace
}  // namespace nupera::xlsx::test
