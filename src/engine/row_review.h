#pragma once

// What one row of a run came to, for a review list of the run: the outcome
// of its colour, and how far its address was matched — to a town, to a town
// whose code the data cannot decide, only to its municipality (the general
// code, or an old municipality's area code), or not at all.

#include "engine/match_depth.h"
#include "engine/postal_code_check.h"
#include "refdb/reference_database.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace nupera {

enum class RowOutcome { Empty, NotFound, MergerCorrected, NotationAligned, Unchanged };

struct RowReview {
    int row = 0;
    QStringView input;       // the cell text
    QStringView output;      // what the run wrote into the target cell
    QStringView postalCode;  // the record's seven digits, empty when none
    RowOutcome outcome = RowOutcome::Empty;
    MatchDepth depth = MatchDepth::None;
    // TownUndecided: the codes the town may have, seven digits each.
    QStringList candidateCodes;
    // The corrected address leaves out what followed its first 1,000 characters.
    bool addressCut = false;
    // With a check of the codes the list has: what the row's code is.
    std::optional<PostalCheckResult> postalCheck;
    // --keep-business-codes: the row's business code was left in its cell.
    bool keptExistingCode = false;
};

class RowReviewSink {
public:
    virtual ~RowReviewSink() = default;
    virtual void rowConverted(const RowReview& review) = 0;
};

struct ClassifiedMatch {
    MatchDepth depth = MatchDepth::None;
    QStringList candidateCodes;
};

// Tells how far a match reaches from what it wrote as much as from the key
// it matched: a row that got a municipality's general code is matched only
// to the municipality, whatever its key named.
class MatchDepthClassifier {
public:
    explicit MatchDepthClassifier(refdb::ReviewTables tables) : m_tables(std::move(tables)) {}

    // matchedKey: the prefix of the normalised key that was found, none when
    // the row was not found; postalCode: the code of its record.
    ClassifiedMatch classify(std::optional<QStringView> matchedKey, const QString& postalCode) const
    {
        if (!matchedKey)
            return {};
        const QString key = matchedKey->toString();
        if (const auto candidates = m_tables.candidateCodes.constFind(key);
            candidates != m_tables.candidateCodes.constEnd())
            return {MatchDepth::TownUndecided, *candidates};
        if (m_tables.municipalityKeys.contains(key) || m_tables.generalCodes.contains(postalCode))
            return {MatchDepth::MunicipalityOnly, {}};
        return {MatchDepth::Town, {}};
    }

private:
    refdb::ReviewTables m_tables;
};

}  // namespace nupera
