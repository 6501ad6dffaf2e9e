// The check of the postal codes a list already has: how a cell's code is
// read, what it is beside the code the row's address gives, and that the
// run reads it before it writes its own code over it.

#include "engine/postal_code_check.h"
#include "engine/prepared_addresses.h"
#include "engine/row_conversion.h"
#include "fake_sheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace nupera {
namespace {

using testing::FakeKind;
using testing::FakeSheet;
using testing::RecordingPreview;
using State = ExistingPostalCode::State;
using Kind = PostalCheckKind;

// Wraps a UTF-16 literal, so the Japanese cases compare as QString without passing through the
// compiler's narrow encoding.
QString u(const char16_t* text) { return QString::fromUtf16(text); }

TEST(ExistingPostalCode, ReadsTheWaysAListWritesACode)
{
    // One cell as the sheet would give it, its kind and its text, and what the reader has to make
    // of it. The code is seven half-width digits when the state is Code and empty in the other
    // states.
    struct Case {
        cell::ValueKind kind;
        QString text;
        State state;
        QString code;
    };
    // Text may be full-width, carry one 〒 in front, have blanks around it and one hyphen or
    // long-vowel mark after the third digit. The hyphen may be missing, but it may not move:
    // 06-00001 has seven digits and is still unreadable. A number is filled up with zeros to seven
    // digits, so 600001 becomes 0600001, while a sign, a fraction or an eighth digit makes it
    // unreadable. Blanks alone count as Empty, not as Unreadable.
    const std::vector<Case> cases = {
        {cell::ValueKind::Text, "060-0001", State::Code, "0600001"},
        {cell::ValueKind::Text, "0600001", State::Code, "0600001"},
        {cell::ValueKind::Text, u(u"０６０－０００１"), State::Code, "0600001"},
        {cell::ValueKind::Text, u(u"〒060-0001"), State::Code, "0600001"},
        {cell::ValueKind::Text, u(u" 060ー0001　"), State::Code, "0600001"},
        // A number lost the zero in front.
        {cell::ValueKind::Number, "600001", State::Code, "0600001"},
        {cell::ValueKind::Number, "1234567", State::Code, "1234567"},
        {cell::ValueKind::Empty, QString(), State::Empty, QString()},
        {cell::ValueKind::Text, u(u" 　"), State::Empty, QString()},
        {cell::ValueKind::Text, "06-00001", State::Unreadable, QString()},
        {cell::ValueKind::Text, "060--0001", State::Unreadable, QString()},
        {cell::ValueKind::Text, "060-00011", State::Unreadable, QString()},
        {cell::ValueKind::Text, "060-000", State::Unreadable, QString()},
        {cell::ValueKind::Text, u(u"〒〒060-0001"), State::Unreadable, QString()},
        {cell::ValueKind::Text, u(u"060-0001〒"), State::Unreadable, QString()},
        {cell::ValueKind::Text, u(u"札幌市"), State::Unreadable, QString()},
        {cell::ValueKind::Number, "600001.5", State::Unreadable, QString()},
        {cell::ValueKind::Number, "-600001", State::Unreadable, QString()},
        {cell::ValueKind::Number, "12345678", State::Unreadable, QString()},
        {cell::ValueKind::Boolean, "TRUE", State::Unreadable, QString()},
        {cell::ValueKind::Error, QString(), State::Unreadable, QString()},
    };
    for (const Case& c : cases) {
        // The Empty and the Error case have no text, so their trace is blank and only the expected
        // state tells them apart.
        SCOPED_TRACE(c.text.toStdString());
        const ExistingPostalCode read = readExistingPostalCode(c.kind, c.text);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.code, c.code);
    }
}

// A few towns of 札幌市 and 月形町, which has no towns of its own, and three
// businesses: one in a listed town, one in 月形町, one in a 大通 the data does
// not list as a town (its address gets the general code).
refdb::PostalCheckTables sampleTables()
{
    refdb::PostalCheckTables tables;
    // Appends instead of assigning, because one code may stand for several towns. An empty name
    // marks the general code of the municipality itself.
    const auto town = [&](const char* code, const char16_t* municipality, const char16_t* name) {
        tables.townsByCode[code].append({u(municipality), u(name)});
    };
    town("0600000", u"札幌市中央区", u"");
    town("0600001", u"札幌市中央区", u"北一条西（１〜１９丁目）");
    town("0640821", u"札幌市中央区", u"北一条西（２０〜２８丁目）");
    town("0600002", u"札幌市中央区", u"北二条西（１〜１９丁目）");
    town("0010000", u"札幌市北区", u"");
    town("0030000", u"札幌市白石区", u"");
    // One town name split over two codes: an address with 南郷通 alone cannot choose between them,
    // which gives the undecided matches below their two candidates.
    town("0030022", u"札幌市白石区", u"南郷通（北）");
    town("0030023", u"札幌市白石区", u"南郷通（南）");
    town("0610500", u"樺戸郡月形町", u"");
    // Besides its own place, a business carries the code of the town it lies in and that town's
    // name without the range. The judge needs both: the code of 北一条西 differs by 丁目, and a general
    // code does not say which town is meant.
    const auto business = [&](const char* code, const char16_t* municipality, const char16_t* name,
                              const char16_t* street, const char16_t* business, const char* townCode,
                              const char16_t* townKey) {
        tables.businessesByCode[code].append({u(municipality), u(name), u(street), u(business), townCode, u(townKey)});
    };
    // Two businesses share this code, so the place told for it has to name both, joined by 、.
    business("0608601", u"札幌市中央区", u"北一条西", u"２丁目", u"甲社", "0600001", u"北一条西");
    business("0608601", u"札幌市中央区", u"北一条西", u"２丁目", u"乙社", "0600001", u"北一条西");
    business("0610592", u"樺戸郡月形町", u"", u"１２１９番地", u"月形町役場", "0610500", u"");
    // The town code is the general 0600000, because 大通 has no entry of its own above; only the key
    // 大通 ties this business to a place within the ward.
    business("0608591", u"札幌市中央区", u"大通", u"２０丁目", u"丙社", "0600000", u"大通");
    return tables;
}

// A code as the reader returns it from a cell with plain digits. The third field is the cell's
// text, which matters for the unreadable case further down, where it is shown back as it stands.
ExistingPostalCode code(const char* digits) { return {State::Code, digits, digits}; }

// Judges each existing code against a hand-made match, without a sheet or an index, so that a
// failure here points to the judge and not to the address search.
TEST(PostalCodeJudge, TellsEveryKindFromTheDataAlone)
{
    const PostalCodeJudge judge(sampleTables());
    const QString northFirst = u(u"札幌市中央区北一条西２丁目");
    const QString farNorthFirst = u(u"札幌市中央区北一条西２５丁目");
    const QString miyanomori = u(u"札幌市中央区宮の森");
    const QString odori = u(u"札幌市中央区大通２０丁目");
    const QString tsukigata = u(u"樺戸郡月形町１２１９番地");
    const QString nango = u(u"札幌市白石区南郷通１丁目");
    // The fields are the code the run would write, the address it was found for, how far the match
    // reached and, for an undecided town, the codes it may have.
    const RowPostalMatch town{"0600001", northFirst, MatchDepth::Town, {}};
    // The same town name as above with another range, 25丁目 instead of 2丁目, and therefore another
    // code. It separates comparing towns by name from comparing them by code.
    const RowPostalMatch farTown{"0640821", farNorthFirst, MatchDepth::Town, {}};
    const RowPostalMatch otherTown{"0600002", u(u"札幌市中央区北二条西２丁目"), MatchDepth::Town, {}};
    const RowPostalMatch undecided{"0030000", nango, MatchDepth::TownUndecided, {"0030022", "0030023"}};
    const RowPostalMatch unlistedTown{"0600000", miyanomori, MatchDepth::MunicipalityOnly, {}};
    const RowPostalMatch odoriRow{"0600000", odori, MatchDepth::MunicipalityOnly, {}};
    const RowPostalMatch tsukigataRow{"0610500", tsukigata, MatchDepth::MunicipalityOnly, {}};

    struct Case {
        const char* what;
        ExistingPostalCode existing;
        // Empty when the address was not found; the judge then has only the existing code to go
        // by.
        std::optional<RowPostalMatch> match;
        Kind kind;
        QString existingText;
        QString place;
    };
    // The place of a business is put together from municipality, town and street, with the
    // business names in full-width brackets behind it.
    const QString business = u(u"札幌市中央区北一条西２丁目（甲社、乙社）");
    // A business code fits when the row lies in its town, even in another range: 0608601 belongs
    // to 0600001, yet 25丁目 with 0640821 still gets BusinessCode. Equal general codes are not
    // enough: 0608591 and the 宮の森 row both lead to 0600000, but that address does not name 大通, so
    // it is OtherTownCode. The undecided row for 0030000 has 0030022 as its own code, since with
    // 0030000 the two would simply be equal. Without a match, an unlisted code is still
    // UnknownCode and a listed one NoAddress.
    const std::vector<Case> cases = {
        {"the run's code", code("0600001"), town, Kind::Match, "060-0001", ""},
        {"the general code the run gives", code("0600000"), unlistedTown, Kind::Match, "060-0000", ""},
        {"a candidate of an undecided town", code("0030023"), undecided, Kind::Match, "003-0023", ""},
        {"a business in the row's town", code("0608601"), town, Kind::BusinessCode, "060-8601", business},
        {"a business in another range of the town", code("0608601"), farTown, Kind::BusinessCode, "060-8601", business},
        {"a business in another town", code("0608601"), otherTown, Kind::OtherTownCode, "060-8601", business},
        {"a business where the municipality has no towns", code("0610592"), tsukigataRow, Kind::BusinessCode,
         "061-0592", u(u"樺戸郡月形町１２１９番地（月形町役場）")},
        {"a business of an unlisted town the row names", code("0608591"), odoriRow, Kind::BusinessCode, "060-8591",
         u(u"札幌市中央区大通２０丁目（丙社）")},
        {"a business of an unlisted town the row does not name", code("0608591"), unlistedTown, Kind::OtherTownCode,
         "060-8591", u(u"札幌市中央区大通２０丁目（丙社）")},
        {"the municipality's code for a listed town", code("0600000"), town, Kind::MunicipalityCode, "060-0000",
         u(u"札幌市中央区")},
        {"the municipality's code for an undecided town", code("0030000"),
         RowPostalMatch{"0030022", nango, MatchDepth::TownUndecided, {"0030022", "0030023"}}, Kind::MunicipalityCode,
         "003-0000", u(u"札幌市白石区")},
        {"another municipality's code", code("0010000"), town, Kind::OtherTownCode, "001-0000", u(u"札幌市北区")},
        {"another town's code", code("0600002"), town, Kind::OtherTownCode, "060-0002",
         u(u"札幌市中央区北二条西（１〜１９丁目）")},
        {"another range of the same town", code("0600001"), farTown, Kind::OtherTownCode, "060-0001",
         u(u"札幌市中央区北一条西（１〜１９丁目）")},
        {"a town's code where the row reached only the municipality", code("0600002"), unlistedTown,
         Kind::OtherTownCode, "060-0002", u(u"札幌市中央区北二条西（１〜１９丁目）")},
        {"a code nobody lists", code("0609999"), town, Kind::UnknownCode, "060-9999", ""},
        {"a code nobody lists, address not found", code("0609999"), std::nullopt, Kind::UnknownCode, "060-9999", ""},
        {"a listed code, address not found", code("0600001"), std::nullopt, Kind::NoAddress, "060-0001",
         u(u"札幌市中央区北一条西（１〜１９丁目）")},
        {"nothing", {State::Empty, "", ""}, town, Kind::Empty, "", ""},
        {"no code", {State::Unreadable, "", u(u"不明")}, town, Kind::Unreadable, u(u"不明"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PostalCheckResult result = judge.judge(c.existing, c.match);
        EXPECT_EQ(result.kind, c.kind);
        // Readable codes come back with a hyphen whatever the cell held, and unreadable text comes
        // back unchanged.
        EXPECT_EQ(result.existingText, c.existingText);
        EXPECT_EQ(result.codePlace, c.place);
    }
}

// What the run told about one row, reduced to the fields this test compares.
struct Checked {
    int row;
    Kind kind;
    bool kept;
};

class RecordingCheck final : public RowReviewSink {
public:
    void rowConverted(const RowReview& r) override
    {
        // ASSERT_TRUE leaves this function when the check is missing, so the optional is not read
        // empty. The row is then not recorded, and the comparison of sizes in the test fails
        // instead.
        ASSERT_TRUE(r.postalCheck.has_value());
        rows.push_back({r.row, r.postalCheck->kind, r.keptExistingCode});
    }
    std::vector<Checked> rows;
};

enum class RowsReached { ByTheRun, ReadAhead };

// The parameter pairs the way the rows reach the run with whether business codes are kept.
class PostalCheckRunTest : public ::testing::TestWithParam<std::tuple<RowsReached, bool>> {};

// The postal column is the checked column: each row's code is read before
// the run writes the town's, and with keepBusinessCodes a business's own
// code for the address stays.
TEST_P(PostalCheckRunTest, ReadsTheCodeBeforeWritingAndKeepsBusinessCodesWhenAsked)
{
    const auto [reached, keep] = GetParam();
    refdb::AddressIndex addresses;
    // The arguments are the key searched for, its code, the address to write and the merger flag.
    // 旭川市 is left out on purpose of row 4, which must not be found.
    addresses.addInTableOrder(u(u"札幌市中央区"), "0600000", u(u"札幌市中央区"), 0);
    addresses.addInTableOrder(u(u"札幌市中央区北一条西"), "0600001", u(u"札幌市中央区北一条西"), 0);
    addresses.addInTableOrder(u(u"樺戸郡月形町"), "0610500", u(u"樺戸郡月形町"), 0);
    refdb::ReviewTables tables;
    tables.municipalityKeys = {u(u"札幌市中央区"), u(u"樺戸郡月形町")};
    tables.generalCodes = {"0600000", "0610500"};
    // The converter gets the classifier and the judge by pointer, so both are declared before it
    // and outlive it.
    const MatchDepthClassifier depth(tables);
    const PostalCodeJudge judge(sampleTables());

    変換設定 settings;
    settings.addressColumn = "1";
    settings.writePostalCode = true;
    // The same column is read by the check and written by the run. If the code were written first,
    // the check would compare the run's own code with itself and report a match.
    settings.postalColumn = "2";
    settings.withHyphen = true;
    FakeSheet sheet;
    const std::vector<std::pair<QString, QString>> rows = {
        {u(u"札幌市中央区北一条西２丁目"), "060-8601"},  // a business there
        {u(u"札幌市中央区北一条西２丁目"), "060-0002"},  // another town's
        {u(u"樺戸郡月形町１２１９番地"), "0610592"},     // a business there
        {u(u"旭川市１条"), "060-8601"},                  // not found
        {QString(), "060-0001"},                         // no address
        {u(u"札幌市中央区北一条西２丁目"), QString()},
    };
    // Sheet rows count from 1 and the vector from 0. Missing values are not put at all, so those
    // cells are really empty and not cells with an empty text.
    for (int row = 1; row <= int(rows.size()); ++row) {
        if (!rows[row - 1].first.isEmpty())
            sheet.putText(row, 1, rows[row - 1].first);
        if (!rows[row - 1].second.isEmpty())
            sheet.putText(row, 2, rows[row - 1].second);
    }
    sheet.put(7, 1, FakeKind::Text, u(u"札幌市中央区北一条西２丁目"));
    // A number that lost its zero: it has to be read as 0600001 and match, and the run then
    // replaces it with the text 060-0001.
    sheet.put(7, 2, FakeKind::Number, "600001");

    VariantMap variants;
    RecordingPreview preview{3};
    RecordingCheck review;
    // Read in both variants, but handed to the converter only for ReadAhead; otherwise the
    // converter gets a null pointer and reads the rows itself.
    PreparedAddresses prepared = PreparedAddresses::read(sheet, 1, sheet.lastRow());
    RowConverter converter(settings, sheet, variants, addresses, preview,
                           reached == RowsReached::ByTheRun ? nullptr : &prepared);
    converter.setReview(&review, &depth);
    // Column 2 is the one checked. Review and check are both set before the first row is
    // converted, since a row is told to the sink while it is converted.
    converter.setPostalCheck(PostalCheckSetup{2, keep, &judge}, &depth);
    for (int row = 1; row <= sheet.lastRow(); ++row)
        converter.行変換(row);

    // Only the business rows 1 and 3 follow the keep flag. Row 4 holds a listed business code, but
    // without a found address nothing says it belongs there, so it is NoAddress and not kept.
    const std::vector<Checked> expected = {
        {1, Kind::BusinessCode, keep}, {2, Kind::OtherTownCode, false}, {3, Kind::BusinessCode, keep},
        {4, Kind::NoAddress, false},   {5, Kind::NoAddress, false},     {6, Kind::Empty, false},
        {7, Kind::Match, false},
    };
    // Stops the test on a wrong number of rows, because the loop below indexes both lists.
    ASSERT_EQ(review.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(review.rows[i].row, expected[i].row);
        EXPECT_EQ(review.rows[i].kind, expected[i].kind);
        EXPECT_EQ(review.rows[i].kept, expected[i].kept);
    }
    EXPECT_EQ(sheet.cell(1, 2).text, keep ? "060-8601" : "060-0001");
    EXPECT_EQ(sheet.cell(2, 2).text, "060-0001");
    // A kept code keeps its own writing too: 0610592 stays without a hyphen although the settings
    // ask for one. When it is not kept, the general code of 月形町 replaces it.
    EXPECT_EQ(sheet.cell(3, 2).text, keep ? "0610592" : "061-0500");
    EXPECT_EQ(sheet.cell(4, 2).kind, FakeKind::Empty);  // as ever for an address not found
    EXPECT_EQ(sheet.cell(7, 2).text, "060-0001");

    // The kinds add up to the seven rows, 2 + 1 + 2 + 1 + 1. Kept codes are counted beside them,
    // so those rows are still BusinessCode in the kinds.
    PostalCheckCounts counts;
    counts[Kind::BusinessCode] = 2;
    counts[Kind::OtherTownCode] = 1;
    counts[Kind::NoAddress] = 2;
    counts[Kind::Empty] = 1;
    counts[Kind::Match] = 1;
    counts.keptBusinessCodes = keep ? 2 : 0;
    EXPECT_EQ(converter.postalCheckCounts(), counts);
    // The check changes nothing of what the run counts.
    EXPECT_EQ(converter.statistics(), (変換統計{6, 0, 0, 5, 1}));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, PostalCheckRunTest,
                         ::testing::Combine(::testing::Values(RowsReached::ByTheRun, RowsReached::ReadAhead),
                                            ::testing::Bool()));

}  // namespace
}  // namespace nupera
