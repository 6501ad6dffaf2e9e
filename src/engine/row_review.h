#pragma once

// What one row of a run came to, for a review list of the run: the outcome
// of its colour, and how far its address was matched — to a town, only to
// its municipality (the general code, or an old municipality's area code),
// or not at all.

#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace nupera {

enum class RowOutcome { Empty, NotFound, MergerCorrected, NotationAligned, Unchanged };
enum class MatchDepth { None, MunicipalityOnly, Town };

struct RowReview {
    int row = 0;
    QStringView input;       // the cell text
    QStringView output;      // what the run wrote into the target cell
    QStringView postalCode;  // as written, empty when none
    RowOutcome outcome = RowOutcome::Empty;
    MatchDepth depth = MatchDepth::None;
};

class RowReviewSink {
public:
    virtual ~RowReviewSink() = default;
    virtual void rowConverted(const RowReview& review) = 0;
};

// Tells a matched key's depth from the keys the database marks as naming
// a municipality alone.
class MatchDepthClassifier {
public:
    explicit MatchDepthClassifier(QSet<QString> municipalityKeys) : m_municipalityKeys(std::move(municipalityKeys)) {}

    // matchedKey: the prefix of the normalised key that was found, none when
    // the row was not found.
    MatchDepth depthOf(std::optional<QStringView> matchedKey) const
    {
        if (!matchedKey)
            return MatchDepth::None;
        return m_municipalityKeys.contains(matchedKey->toString()) ? MatchDepth::MunicipalityOnly : MatchDepth::Town;
    }

private:
    QSet<QString> m_municipalityKeys;
};

}  // namespace nupera
