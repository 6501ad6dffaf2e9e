/*
 * Converts single rows of a fake sheet and checks what reaches the sheet, the preview and the
 * counters. A row's address is looked up by its longest known prefix, rewritten with the address
 * of that entry, and its tail is carried over in full-width form; the postal cell gets the entry's
 * code. The outcome shows as a font colour and as one counter. The fixture holds the settings,
 * variants and addresses, and builds its converter at first use, so a test changes them before it
 * converts a row. Tests that need other settings or fresh counters later build a converter of
 * their own.
 */
#include "engine/row_conversion.h"
#include "fake_sheet.h"

#include <gtest/gtest.h>

namespace nupera {
namespace {

using testing::FakeKind;
using testing::FakeSheet;
using testing::RecordingPreview;

// Font colour indexes as the sheet stores them. In the address cell red means not found, green
// corrected for a merger, blue changed in notation only and black unchanged; the postal cell gets
// the automatic colour.
constexpr int kRed = 3, kGreen = 10, kBlue = 5, kBlack = 1, kAutomatic = 0;

QString u(const char16_t* text) { return QString::fromUtf16(text); }

class RowConversionTest : public ::testing::Test {
protected:
    // 甲町 is the one entry with the merger flag, so it is the one that turns a row green. 札幌市 is a
    // prefix of 札幌市中央区 and has a different code, so a postal code shows which of the two keys was
    // found.
    RowConversionTest()
    {
        settings.addressColumn = "3";
        settings.overwriteAddress = true;
        settings.writePostalCode = true;
        settings.postalColumn = "5";
        settings.withPrefecture = true;
        settings.withHyphen = true;
        add(u(u"甲町"), "0123456", u(u"乙町"), 1);
        add(u(u"札幌市中央区"), "0600000", u(u"札幌市中央区"), 0);
        add(u(u"札幌市"), "0600099", u(u"札幌市"), 0);
    }

    void add(const QString& key, const QString& code, const QString& address, int merger)
    {
        addresses.addInTableOrder(key, code, address, merger);
    }

    // Built at the first call and the same one after that, so the counters and the widest text add
    // up over the rows of a test.
    RowConverter& converter()
    {
        if (!m_converter)
            m_converter = std::make_unique<RowConverter>(settings, sheet, variants, addresses, preview);
        return *m_converter;
    }

    変換設定 settings;
    FakeSheet sheet;
    VariantMap variants;
    refdb::AddressIndex addresses;
    RecordingPreview preview{6};

private:
    // Declared last and so destroyed first, before the sheet, addresses and preview it was given.
    std::unique_ptr<RowConverter> m_converter;
};

TEST_F(RowConversionTest, WorkedExample)
{
    sheet.putText(2, 3, u(u"北海道甲町1-2"));
    // False tells that the row had an address; an empty address cell gives true.
    EXPECT_FALSE(converter().行変換(2));

    // 北海道 is set aside for the search, 甲町 is found and becomes 乙町, and the tail 1-2 is widened to
    // １－２ before the prefecture goes back in front.
    EXPECT_EQ(sheet.cell(2, 3).text, u(u"北海道乙町１－２"));
    EXPECT_EQ(sheet.cell(2, 3).colorIndex, kGreen);
    EXPECT_EQ(sheet.cell(2, 5).text, "012-3456");
    EXPECT_EQ(sheet.cell(2, 5).kind, FakeKind::Text);
    EXPECT_TRUE(sheet.cell(2, 5).textFormat);
    EXPECT_EQ(sheet.cell(2, 5).colorIndex, kAutomatic);

    EXPECT_EQ(preview.text(2, 3), u(u"北海道乙町１－２"));
    EXPECT_EQ(preview.color(2, 3), (Rgb{0, 128, 0}));
    EXPECT_EQ(preview.text(2, 5), "012-3456");
    EXPECT_EQ(preview.color(2, 5), (Rgb{0, 0, 128}));
    // Two units for each of the eight characters of 北海道乙町１－２.
    EXPECT_EQ(converter().widestText(), 16);
    // The counters are, in order, rows with an address, merger corrections, notation changes,
    // unchanged rows and rows not found.
    EXPECT_EQ(converter().statistics(), (変換統計{1, 1, 0, 0, 0}));
}

TEST_F(RowConversionTest, OutcomesTheirColorsAndCounters)
{
    // Each case gives the text written to the cell, its colour in sheet and preview, the postal
    // text and the counters after this one row. A row not found keeps its text exactly, half-width
    // digits included. A cell of blanks is not an empty cell: it counts as a row and as not found.
    const struct {
        const char* name;
        QString cellText;
        QString written;
        int colorIndex;
        Rgb previewColor;
        QString postal;
        変換統計 counted;
    } cases[] = {
        {"notation aligned",
         u(u"札幌市中央区 北1条"),
         u(u"北海道札幌市中央区北１条"),
         kBlue,
         {0, 0, 128},
         "060-0000",
         {1, 0, 1, 0, 0}},
        {"unchanged",
         u(u"北海道札幌市中央区北１条"),
         u(u"北海道札幌市中央区北１条"),
         kBlack,
         {0, 0, 0},
         "060-0000",
         {1, 0, 0, 1, 0}},
        {"longest prefix wins",
         u(u"札幌市中央区"),
         u(u"北海道札幌市中央区"),
         kBlue,
         {0, 0, 128},
         "060-0000",
         {1, 0, 1, 0, 0}},
        {"not found", u(u"旭川市1"), u(u"旭川市1"), kRed, {128, 0, 0}, QString(), {1, 0, 0, 0, 1}},
        {"blanks only", u(u" \u3000 "), u(u" \u3000 "), kRed, {128, 0, 0}, QString(), {1, 0, 0, 0, 1}},
        {"one-character key is never looked up",
         u(u"北海道札"),
         u(u"北海道札"),
         kRed,
         {128, 0, 0},
         QString(),
         {1, 0, 0, 0, 1}},
    };
    // A key that would fit the last case exactly, since one character remains there after 北海道. The
    // row must still stay unfound.
    add(u(u"札"), "0000001", u(u"札"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSheet fresh;
        fresh.putText(1, 3, c.cellText);
        // An old code in the postal cell shows that a row not found empties it and does not just
        // leave it unwritten.
        fresh.putText(1, 5, "old");
        RecordingPreview grid(6);
        // A converter for each case, so that its counters start from zero.
        RowConverter rows(settings, fresh, variants, addresses, grid);
        rows.行変換(1);
        EXPECT_EQ(fresh.cell(1, 3).text, c.written);
        EXPECT_EQ(fresh.cell(1, 3).colorIndex, c.colorIndex);
        EXPECT_EQ(grid.color(1, 3), c.previewColor);
        EXPECT_EQ(grid.text(1, 3), c.written);
        EXPECT_EQ(fresh.cell(1, 5).text, c.postal);
        EXPECT_EQ(rows.statistics(), c.counted);
        EXPECT_EQ(rows.widestText(), 2 * c.written.size());
    }
}

TEST_F(RowConversionTest, LongKeysAreSearchedFromTwentySevenCharacters)
{
    const QString stem28 = QString(28, QChar(u'町'));
    // Another character than in the first stem: with the same one, the shorter key would be a
    // prefix of row 2 and that row would be found after all.
    const QString stem27 = QString(27, QChar(u'村'));
    add(stem28, "0000028", u(u"二八"), 0);
    add(stem27, "0000027", u(u"二七"), 0);
    // Rows 1 and 2 share key and stem and differ by one character of tail, so the total length
    // alone decides whether the key is reached. Row 3 is as long as row 2 and is found, which
    // shows that the limit is on the key and not on the address.
    sheet.putText(1, 3, stem28 + QString(13, QChar(u'一')));  // 41: searched from 41
    sheet.putText(2, 3, stem28 + QString(14, QChar(u'一')));  // 42: from 27, the 28-character key is out of reach
    sheet.putText(3, 3, stem27 + QString(15, QChar(u'一')));  // 42: the 27-character key is found
    converter().行変換(1);
    converter().行変換(2);
    converter().行変換(3);
    EXPECT_EQ(sheet.cell(1, 5).text, "000-0028");
    EXPECT_EQ(sheet.cell(2, 3).colorIndex, kRed);
    EXPECT_EQ(sheet.cell(3, 3).text, u(u"北海道二七") + QString(15, QChar(u'一')));
}

TEST_F(RowConversionTest, TailComesFromTheTextBeforeVariantReplacement)
{
    variants = VariantMap(VariantTable{{u(u"髙"), u(u"高")}});
    add(u(u"高町"), "0440000", u(u"高町"), 0);
    // The search sees 高町高1 and finds 高町, two characters long. The tail is cut after two characters
    // of the cell's own text, so its 髙 stays as typed and only the digit is widened.
    sheet.putText(1, 3, u(u"髙町髙1"));
    converter().行変換(1);
    EXPECT_EQ(sheet.cell(1, 3).text, u(u"北海道高町髙１"));
}

// The index keeps a number that ends both a key and its address out of the
// record: the address is still written as the record of the table says.
TEST_F(RowConversionTest, ANumberLastIsWrittenAsItsRecordWritesIt)
{
    variants = VariantMap(VariantTable{{u(u"①"), u(u"１")}});
    add(u(u"豊田５"), "0788202", u(u"東旭川町豊田５"), 0);
    add(u(u"豊田１"), "0788202", u(u"東旭川町豊田１"), 0);
    // With 豊田５ in the index as well, row 2 would read 東旭川町豊田５５ even if that shorter key had
    // matched and left ５ as its tail. Only the postal code 078-1272 proves that the longer key was
    // found.
    add(u(u"豊田５５"), "0781272", u(u"東旭川町豊田５５"), 0);
    sheet.putText(1, 3, u(u"豊田５ ビル"));
    sheet.putText(2, 3, u(u"豊田55"));
    // The number reaches the key through the variant table. It is written as the １ of the record,
    // and the ① of the cell must not come back as a tail.
    sheet.putText(3, 3, u(u"豊田①"));
    for (int row = 1; row <= 3; ++row)
        converter().行変換(row);
    EXPECT_EQ(sheet.cell(1, 3).text, u(u"北海道東旭川町豊田５ビル"));
    EXPECT_EQ(sheet.cell(2, 3).text, u(u"北海道東旭川町豊田５５"));
    EXPECT_EQ(sheet.cell(2, 5).text, "078-1272");
    EXPECT_EQ(sheet.cell(3, 3).text, u(u"北海道東旭川町豊田１"));
}

TEST_F(RowConversionTest, PrefectureAndHyphenOptions)
{
    // Set before the first call of converter(), which builds it from these settings.
    settings.withPrefecture = false;
    settings.withHyphen = false;
    sheet.putText(1, 3, u(u"北海道札幌市中央区"));
    sheet.putText(2, 3, u(u"札幌市中央区"));
    converter().行変換(1);
    converter().行変換(2);
    EXPECT_EQ(sheet.cell(1, 3).text, u(u"札幌市中央区"));
    EXPECT_EQ(sheet.cell(1, 3).colorIndex, kBlue);  // the prefecture name was dropped: changed
    EXPECT_EQ(sheet.cell(2, 3).colorIndex, kBlack);
    EXPECT_EQ(sheet.cell(1, 5).text, "0600000");
    EXPECT_EQ(converter().statistics(), (変換統計{2, 0, 1, 1, 0}));
}

TEST_F(RowConversionTest, EmptyCellsWithAndWithoutPostalColumn)
{
    sheet.putText(1, 5, "old");
    // A colour that the run does not use for its own marks, so that any recolouring of the emptied
    // cell would show.
    sheet.setFontColorIndex(1, 5, 7);
    EXPECT_TRUE(converter().行変換(1));
    EXPECT_EQ(sheet.cell(1, 3).kind, FakeKind::Empty);
    EXPECT_EQ(sheet.cell(1, 3).colorIndex, kRed);
    EXPECT_EQ(sheet.cell(1, 5).kind, FakeKind::Empty);
    EXPECT_EQ(sheet.cell(1, 5).colorIndex, 7);  // emptied, colour left alone
    EXPECT_FALSE(sheet.cell(1, 5).textFormat);
    EXPECT_EQ(preview.text(1, 5), QString());
    // An empty address cell is coloured red but counts nowhere, not even as a row.
    EXPECT_EQ(converter().statistics(), 変換統計{});
    EXPECT_EQ(converter().widestText(), 0);

    // The fixture's converter is already built, so the second half takes one of its own. Without a
    // postal column to write, the old code and the preview cell have to stay untouched.
    settings.writePostalCode = false;
    FakeSheet other;
    other.putText(1, 5, "keep");
    RecordingPreview grid(6);
    RowConverter rows(settings, other, variants, addresses, grid);
    EXPECT_TRUE(rows.行変換(1));
    EXPECT_EQ(other.cell(1, 5).text, "keep");
    EXPECT_EQ(grid.hasText(1, 5), false);
}

TEST_F(RowConversionTest, NotFoundRowsKeepTheirValueAndOtherColumnLeavesTheAddressAlone)
{
    settings.overwriteAddress = false;
    settings.writeToOtherColumn = true;
    settings.outputColumn = "4";
    // A number has no match, so its value moves to the output column as it is and stays a number
    // instead of turning into text. The mark goes to the output cell, and the address cell keeps
    // its colour.
    sheet.put(1, 3, FakeKind::Number, "12345");
    sheet.putText(2, 3, u(u"甲町1"));
    converter().行変換(1);
    converter().行変換(2);
    EXPECT_EQ(sheet.cell(1, 4).kind, FakeKind::Number);
    EXPECT_EQ(sheet.cell(1, 4).text, "12345");
    EXPECT_EQ(sheet.cell(1, 4).colorIndex, kRed);
    EXPECT_EQ(sheet.cell(1, 3).colorIndex, -1);
    EXPECT_EQ(sheet.cell(2, 3).text, u(u"甲町1"));
    EXPECT_EQ(sheet.cell(2, 4).text, u(u"北海道乙町１"));
    EXPECT_EQ(preview.text(2, 4), u(u"北海道乙町１"));
}

TEST_F(RowConversionTest, NumberInTheAddressColumnStaysANumberWhenOverwritten)
{
    sheet.put(1, 3, FakeKind::Number, "42");
    converter().行変換(1);
    EXPECT_EQ(sheet.cell(1, 3).kind, FakeKind::Number);
    EXPECT_EQ(sheet.cell(1, 3).colorIndex, kRed);
}

TEST_F(RowConversionTest, OnlyRowsOneToFiveAreMirrored)
{
    sheet.putText(5, 3, u(u"甲町"));
    // Longer than the address in row 5, so the widest text would grow if rows outside the preview
    // were measured as well. The sheet itself is still converted in row 6.
    sheet.putText(6, 3, u(u"札幌市中央区北一条西一丁目"));
    converter().行変換(5);
    converter().行変換(6);
    EXPECT_EQ(preview.hasText(5, 3), true);
    EXPECT_EQ(preview.hasText(6, 3), false);
    EXPECT_EQ(preview.hasText(6, 5), false);
    EXPECT_EQ(converter().widestText(), 2 * u(u"北海道乙町").size());
    EXPECT_EQ(sheet.cell(6, 5).text, "060-0000");
}

// The preview shows rows 1 … 5: a row without a match empties its postal
// cell there, row 5 included, and leaves the rows below alone.
TEST_F(RowConversionTest, ANotFoundRowEmptiesItsPostalCellInThePreviewUpToRowFive)
{
    for (const int row : {5, 6}) {
        sheet.putText(row, 3, u(u"東京都千代田区"));
        // Filled before the conversion, so that a cell emptied by the run can be told from one it
        // never touched.
        preview.setCellText(row, 5, QStringLiteral("old"));
        converter().行変換(row);
    }
    EXPECT_EQ(converter().statistics().unsupportedRows, 2);
    EXPECT_EQ(preview.text(5, 5), QString());
    EXPECT_EQ(preview.text(6, 5), QStringLiteral("old"));
}

TEST_F(RowConversionTest, ErrorValueAndBadColumnsFail)
{
    sheet.put(1, 3, FakeKind::Error, "#N/A");
    // Caught by hand because the error code matters here and not just the type; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        converter().行変換(1);
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::CellValueHasNoText);
    }
    // Empty, below the first column, one past the 16384 columns of an Excel sheet, and not a
    // number. Each has to fail in the constructor, before a row is touched.
    for (const char* column : {"", "0", "16385", "x"}) {
        settings.addressColumn = QString::fromLatin1(column);
        EXPECT_THROW(RowConverter(settings, sheet, variants, addresses, preview), Error) << column;
    }
}

}  // namespace
}  // namespace nupera
