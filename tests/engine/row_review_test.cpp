// What a review of the run is told about each row: the outcome that its
// colour shows, and how far the address was matched.

#include "engine/prepared_addresses.h"
#include "engine/row_conversion.h"
#include "fake_sheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace nupera {
namespace {

using testing::FakeSheet;
using testing::RecordingPreview;

QString u(const char16_t* text) { return QString::fromUtf16(text); }

// A row's review copied field by field, to be compared once the run is over. The candidates are
// filled only when the town is undecided, and cut tells that the address lost part of its tail.
struct Reviewed {
    int row;
    QString input, output, postalCode;
    RowOutcome outcome;
    MatchDepth depth;
    QStringList candidates;
    bool cut;
};

class RecordingReview final : public RowReviewSink {
public:
    void rowConverted(const RowReview& r) override
    {
        // toString() makes strings of their own, so the records do not depend on the row the
        // converter is working on.
        rows.push_back({r.row, r.input.toString(), r.output.toString(), r.postalCode.toString(), r.outcome, r.depth,
                        r.candidateCodes, r.addressCut});
    }
    std::vector<Reviewed> rows;
};

// How the rows reach the run: read by it, read and searched ahead, or
// searched ahead before the review was asked for.
enum class RowsReached { ByTheRun, ReadAhead, ReviewedAfterTheSearch };

class RowReviewTest : public ::testing::TestWithParam<RowsReached> {};

// Ten rows cover the outcomes and match depths, and the review has to come out the same in each
// way the rows can reach the run.
TEST_P(RowReviewTest, TellsEachRowsOutcomeCodeAndMatchDepth)
{
    refdb::AddressIndex addresses;
    addresses.addInTableOrder(u(u"札幌市中央区"), "0600000", u(u"札幌市中央区"), 0);
    addresses.addInTableOrder(u(u"札幌市中央区北一条西"), "0600001", u(u"札幌市中央区北一条西"), 0);
    // Two entries with the merger flag, the old village and one of its towns. Both rows are
    // corrected to 大空町, but only the second reaches a town.
    addresses.addInTableOrder(u(u"網走郡東藻琴村"), "0993244", u(u"網走郡大空町東藻琴"), 1);
    addresses.addInTableOrder(u(u"網走郡東藻琴村末広"), "0993232", u(u"網走郡大空町東藻琴末広"), 1);
    // A town of several codes named alone leads to the general code; so may a
    // town key (宮の森, whose 丁目 the data lists, written without one).
    addresses.addInTableOrder(u(u"札幌市中央区宮の森"), "0600000", u(u"札幌市中央区宮の森"), 0);
    addresses.addInTableOrder(u(u"札幌市白石区"), "0030000", u(u"札幌市白石区"), 0);
    addresses.addInTableOrder(u(u"札幌市白石区南郷通"), "0030000", u(u"札幌市白石区南郷通"), 0);
    refdb::ReviewTables tables;
    // The classifier goes by the key that was found, so the village stands here under its old
    // name. Its code is not among the general codes below, and row 5 is MunicipalityOnly through
    // this key alone.
    tables.municipalityKeys = {u(u"札幌市中央区"), u(u"網走郡東藻琴村"), u(u"札幌市白石区")};
    // These catch 宮の森: it is found under a key longer than its municipality, but with the general
    // code 0600000, so rows 2 and 8 count as MunicipalityOnly. 南郷通 has a general code too, yet its
    // candidates make row 9 TownUndecided.
    tables.generalCodes = {"0600000", "0030000"};
    tables.candidateCodes.insert(u(u"札幌市白石区南郷通"), {"0030022", "0030023"});
    const MatchDepthClassifier depth(tables);

    変換設定 settings;
    settings.addressColumn = "1";
    // Written to a column of its own, so the inputs stay in the sheet as they were.
    settings.writeToOtherColumn = true;
    settings.outputColumn = "2";
    settings.withPrefecture = false;
    settings.withHyphen = true;  // no postal column: the review still tells the code
    FakeSheet sheet;
    // The last address has the ten characters of its key and 1001 digits behind them. The tail is
    // limited to 1000, so the output is one digit short, is marked as cut and counts as a change
    // of notation.
    const QString inputs[] = {u(u"札幌市中央区北一条西２丁目"),
                              u(u"札幌市中央区宮の森"),
                              QString(),
                              u(u"旭川市１条"),
                              u(u"網走郡東藻琴村清浦１"),
                              u(u"網走郡東藻琴村末広１"),
                              u(u"札幌市中央区北一条西"),
                              u(u"札幌市中央区宮の森３条"),
                              u(u"札幌市白石区南郷通１丁目"),
                              u(u"札幌市中央区北一条西") + QString(1001, u'１')};
    // Has to equal the number of inputs above and of rows expected below.
    constexpr int kRows = 10;
    for (int row = 1; row <= kRows; ++row) {
        if (!inputs[row - 1].isEmpty())
            sheet.putText(row, 1, inputs[row - 1]);
    }
    VariantMap variants;
    RecordingPreview preview{3};
    RecordingReview review;
    const RowsReached reached = GetParam();
    PreparedAddresses prepared = PreparedAddresses::read(sheet, 1, sheet.lastRow());
    // Two of the three variants get the prepared rows; they differ only in when the review is set.
    RowConverter converter(settings, sheet, variants, addresses, preview,
                           reached == RowsReached::ByTheRun ? nullptr : &prepared);
    // Row 3 is empty: telling it or not, the review is the same.
    const int reviewedFrom = reached == RowsReached::ReviewedAfterTheSearch ? 4 : 1;
    // In the late variant rows 1 to 3 run without a review. Row 4 onwards must still be told their
    // depth, although the addresses were handed over before there was a classifier.
    for (int row = 1; row <= kRows; ++row) {
        if (row == reviewedFrom)
            converter.setReview(&review, &depth);
        converter.行変換(row);
    }

    const std::vector<Reviewed> expected = {
        {1, inputs[0], inputs[0], "0600001", RowOutcome::Unchanged, MatchDepth::Town, {}, false},
        {2, inputs[1], inputs[1], "0600000", RowOutcome::Unchanged, MatchDepth::MunicipalityOnly, {}, false},
        {3, QString(), QString(), QString(), RowOutcome::Empty, MatchDepth::None, {}, false},
        {4, inputs[3], inputs[3], QString(), RowOutcome::NotFound, MatchDepth::None, {}, false},
        {5,
         inputs[4],
         u(u"網走郡大空町東藻琴清浦１"),
         "0993244",
         RowOutcome::MergerCorrected,
         MatchDepth::MunicipalityOnly,
         {},
         false},
        {6,
         inputs[5],
         u(u"網走郡大空町東藻琴末広１"),
         "0993232",
         RowOutcome::MergerCorrected,
         MatchDepth::Town,
         {},
         false},
        {7, inputs[6], inputs[6], "0600001", RowOutcome::Unchanged, MatchDepth::Town, {}, false},
        {8, inputs[7], inputs[7], "0600000", RowOutcome::Unchanged, MatchDepth::MunicipalityOnly, {}, false},
        {9,
         inputs[8],
         inputs[8],
         "0030000",
         RowOutcome::Unchanged,
         MatchDepth::TownUndecided,
         {"0030022", "0030023"},
         false},
        {10, inputs[9], inputs[9].first(10 + 1000), "0600001", RowOutcome::NotationAligned, MatchDepth::Town, {}, true},
    };
    // Three in the late variant and zero otherwise, so the recorded rows start at the expected row
    // 4 or at row 1.
    const size_t skipped = size_t(reviewedFrom - 1);
    ASSERT_EQ(review.rows.size() + skipped, expected.size());
    for (size_t i = skipped; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const Reviewed& got = review.rows[i - skipped];
        EXPECT_EQ(got.row, expected[i].row);
        EXPECT_EQ(got.input, expected[i].input);
        EXPECT_EQ(got.output, expected[i].output);
        EXPECT_EQ(got.postalCode, expected[i].postalCode);
        EXPECT_EQ(got.outcome, expected[i].outcome);
        EXPECT_EQ(got.depth, expected[i].depth);
        EXPECT_EQ(got.candidates, expected[i].candidates);
        EXPECT_EQ(got.cut, expected[i].cut);
    }
    // The review changes nothing of what the run counts.
    EXPECT_EQ(converter.statistics(), (変換統計{9, 2, 1, 5, 1}));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, RowReviewTest,
                         ::testing::Values(RowsReached::ByTheRun, RowsReached::ReadAhead,
                                           RowsReached::ReviewedAfterTheSearch));

}  // namespace
}  // namespace nupera
