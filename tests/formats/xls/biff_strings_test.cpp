#include "formats/xls/biff_strings.h"

#include "base/error.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/shared_string_table.h"

#include <gtest/gtest.h>

namespace nupera::xls {
namespace {

// Record payloads laid out as in a stream, so that views stay valid.
struct Pieces {
    QByteArray stream;
    std::vector<Record> records;

    void add(uint16_t type, const QByteArray& payload)
    {
        const auto offset = static_cast<uint32_t>(stream.size());
        appendRecord(stream, type, payload);
        offsets.push_back(offset);
        types.push_back(type);
    }
    const std::vector<Record>& views()
    {
        records.clear();
        for (size_t i = 0; i < offsets.size(); ++i) {
            Record r;
            r.type = types[i];
            r.offset = offsets[i];
            r.size = readU16(stream.constData() + offsets[i] + 2);
            r.payload = stream.constData() + offsets[i] + 4;
            records.push_back(r);
        }
        return records;
    }
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> types;
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(BiffStrings, RichAndPhoneticRunsAreDroppedFromTheText)
{
    // "山田" with two formatting runs and a phonetic block of 6 bytes, then "x".
    QByteArray payload = bytes({2, 0, 0x0D, 2, 0, 6, 0, 0, 0});
    appendU16(payload, 0x5C71);
    appendU16(payload, 0x7530);
    payload.append(QByteArray(8, '\x01'));  // two runs
    payload.append(QByteArray(6, '\x02'));  // phonetic data
    payload.append(bytes({1, 0, 0, 'x'}));
    Pieces pieces;
    pieces.add(record_type::kContinue, payload);
    PieceReader reader(pieces.views());
    EXPECT_EQ(reader.unicodeString(false), QStringLiteral("山田"));
    EXPECT_EQ(reader.unicodeString(false), QStringLiteral("x"));
    EXPECT_TRUE(reader.atEnd());
}

TEST(BiffStrings, CharactersGoOnAfterAFreshOptionByteAndMayChangeWidth)
{
    Pieces pieces;
    pieces.add(record_type::kSst, bytes({5, 0, 0, 'a', 'b'}));  // compressed, 2 of 5 characters
    QByteArray rest = bytes({1});                               // the rest is 16-bit
    appendU16(rest, 0x6F22);
    appendU16(rest, 0x5B57);
    appendU16(rest, u'!');
    pieces.add(record_type::kContinue, rest);
    PieceReader reader(pieces.views());
    EXPECT_EQ(reader.unicodeString(false), QStringLiteral("ab漢字!"));
}

TEST(BiffStrings, PhoneticDataRunsOnRawIntoTheNextRecord)
{
    Pieces pieces;
    pieces.add(record_type::kSst, bytes({1, 0, 0x04, 4, 0, 0, 0, 'k', 9, 9}));
    pieces.add(record_type::kContinue, bytes({9, 9, 1, 0, 0, 'z'}));
    PieceReader reader(pieces.views());
    EXPECT_EQ(reader.unicodeString(false), QStringLiteral("k"));
    EXPECT_EQ(reader.unicodeString(false), QStringLiteral("z"));
}

// Characters that run out with the records are taken as far as they go, as
// the common readers take them; what cannot be read that way is damage.
TEST(BiffStrings, AStringThatRunsPastItsRecordsIsReadAsFarAsItGoes)
{
    const struct {
        std::vector<QByteArray> records;
        QString text;
    } cutShort[] = {
        {{bytes({9, 0, 0, 'a', 'b'})}, QStringLiteral("ab")},                       // 9 characters, 2 there
        {{bytes({4, 0, 0, 'a', 'b'}), bytes({1, 'c', 0})}, QStringLiteral("abc")},  // into a CONTINUE
        {{bytes({3, 0, 0})}, QStringLiteral("")},                                   // none there
    };
    for (const auto& c : cutShort) {
        Pieces pieces;
        pieces.add(record_type::kSst, c.records[0]);
        for (size_t i = 1; i < c.records.size(); ++i)
            pieces.add(record_type::kContinue, c.records[i]);
        PieceReader reader(pieces.views());
        EXPECT_EQ(reader.unicodeString(false), c.text);
        EXPECT_TRUE(reader.cutShort());
        EXPECT_TRUE(reader.atEnd());
    }

    const std::vector<QByteArray> damaged = {
        bytes({2, 0, 1, 'a'}),                 // half a 16-bit character
        bytes({1, 0, 0x08, 50, 0, 'a'}),       // 50 formatting runs missing
        bytes({5, 0, 0x08, 1, 0, 'a'}),        // cut short, and a run said to follow
        bytes({5, 0, 0x04, 9, 0, 0, 0, 'a'}),  // cut short, and phonetic data said to follow
        bytes({1}),                            // no option byte
    };
    for (const QByteArray& payload : damaged) {
        Pieces pieces;
        pieces.add(record_type::kSst, payload);
        PieceReader reader(pieces.views());
        try {
            reader.unicodeString(false);
            ADD_FAILURE() << payload.toHex().toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::WorkbookDamaged);
        }
    }
}

TEST(SharedStringTable, AppendedStringsKeepOldIndexesAndSplitOverContinueRecords)
{
    Pieces pieces;
    QByteArray header;
    appendU32(header, 2);
    appendU32(header, 2);
    header.append(bytes({1, 0, 0, 'a', 1, 0, 0, 'b'}));
    pieces.add(record_type::kSst, header);
    SharedStringTable table;
    const std::vector<Record>& views = pieces.views();
    table.parse(ContinuedRecord{views[0], views});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.indexOf(QStringLiteral("b")), 1u);
    const QString longText = QString(5000, QChar(0x6F22));  // 10,000 bytes: needs a CONTINUE
    EXPECT_EQ(table.indexOf(longText), 2u);
    EXPECT_EQ(table.indexOf(QStringLiteral("c")), 3u);
    EXPECT_EQ(table.indexOf(longText), 2u);

    QByteArray written;
    table.appendTo(written, pieces.stream);
    Pieces reread;
    RecordReader reader(written, 0, static_cast<uint32_t>(written.size()));
    Record record;
    while (reader.next(record)) {
        EXPECT_LE(record.size, kMaxRecordPayload);
        reread.add(record.type, QByteArray(record.payload, record.size));
    }
    ASSERT_GE(reread.types.size(), 2u);
    EXPECT_EQ(reread.types[0], record_type::kSst);
    const std::vector<Record>& again = reread.views();
    SharedStringTable copy;
    copy.parse(ContinuedRecord{again[0], again});
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.at(0), QStringLiteral("a"));
    EXPECT_EQ(copy.at(2), longText);
    EXPECT_EQ(copy.at(3), QStringLiteral("c"));
    EXPECT_EQ(readU32(again[0].payload + 4), 4u);
}

// The file's strings are read from their records when asked for: each has
// to be found where it starts, whatever came before it and wherever its
// characters go on.
TEST(SharedStringTable, TheFilesStringsAreReadAndFoundWhereverTheirRecordsPutThem)
{
    QByteArray first;
    appendU32(first, 9);
    appendU32(first, 5);
    QByteArray richPhonetic = bytes({2, 0, 0x0D, 1, 0, 2, 0, 0, 0});  // "山田", one run, 2 phonetic bytes
    appendU16(richPhonetic, 0x5C71);
    appendU16(richPhonetic, 0x7530);
    richPhonetic.append(QByteArray(4, '\x01'));
    richPhonetic.append(QByteArray(2, '\x02'));
    first.append(richPhonetic);
    first.append(bytes({1, 0, 0, 'x'}));
    first.append(bytes({4, 0, 0, 'a', 'b'}));  // 2 of 4 characters; the rest 16-bit in the CONTINUE
    QByteArray rest = bytes({1});
    appendU16(rest, 0x6F22);
    appendU16(rest, 0x5B57);
    rest.append(bytes({1, 0, 0, 'x'}));  // "x" again: the first of the two is the one found
    rest.append(bytes({0, 0, 0}));       // the empty string
    Pieces pieces;
    pieces.add(record_type::kSst, first);
    pieces.add(record_type::kContinue, rest);
    const std::vector<Record>& views = pieces.views();
    SharedStringTable table;
    table.parse(ContinuedRecord{views[0], views});

    const QString texts[] = {QStringLiteral("山田"), QStringLiteral("x"), QStringLiteral("ab漢字"), QStringLiteral("x"),
                             QString()};
    ASSERT_EQ(table.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(table.at(i), texts[i]) << i;
    EXPECT_EQ(table.indexOf(QStringLiteral("ab漢字")), 2u);
    EXPECT_EQ(table.indexOf(QStringLiteral("x")), 1u);
    EXPECT_EQ(table.indexOf(QStringLiteral("山田")), 0u);
    EXPECT_FALSE(table.isModified());
    EXPECT_EQ(table.indexOf(QStringLiteral("山")), 5u);
    EXPECT_EQ(table.at(5), QStringLiteral("山"));
    EXPECT_EQ(table.at(2), QStringLiteral("ab漢字"));
    EXPECT_THROW(table.at(6), Error);
}

// 𠮷 and emoji are two code units each; a reader (xlrd) decodes each record's
// characters on their own, so a pair split between records is lost.
TEST(SharedStringTable, NoSurrogatePairIsSplitAcrossRecords)
{
    const QString pair = QString::fromUtf16(u"𠮷");
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        SharedStringTable table;
        const QString lead = QString(shift, QChar(u'あ'));  // moves the record boundary by a code unit each
        const QString longText = lead + pair.repeated(6000) + QStringLiteral("😀end");
        table.indexOf(longText);
        table.indexOf(pair.repeated(4200));
        QByteArray written;
        table.appendTo(written, QByteArray());

        Pieces reread;
        RecordReader reader(written, 0, static_cast<uint32_t>(written.size()));
        Record record;
        while (reader.next(record))
            reread.add(record.type, QByteArray(record.payload, record.size));
        const std::vector<Record>& views = reread.views();
        ASSERT_GE(views.size(), 4u);
        for (size_t i = 1; i < views.size(); ++i) {
            // Each CONTINUE goes on with a string's characters: an option byte, then the first unit.
            ASSERT_GE(views[i].size, 3u);
            EXPECT_FALSE(QChar::isLowSurrogate(readU16(views[i].payload + 1))) << "record " << i;
            EXPECT_FALSE(QChar::isHighSurrogate(readU16(views[i - 1].payload + views[i - 1].size - 2)))
                << "record " << i - 1;
        }
        SharedStringTable copy;
        copy.parse(ContinuedRecord{views[0], views});
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy.at(0), longText);
        EXPECT_EQ(copy.at(1), pair.repeated(4200));
    }
}

}  // namespace
}  // namespace nupera::xls
