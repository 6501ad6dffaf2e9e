#pragma once

// The check of the postal codes a list already has: the code read from its
// cell, and what it is beside the code the row's address gives — judged from
// the reference data alone, never guessed.

#include "engine/match_depth.h"
#include "formats/cell/value_kind.h"
#include "refdb/postal_check_tables.h"

#include <QHash>

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace nupera {

enum class PostalCheckKind {
    Match,             // 一致: the run's code, or one of an undecidable town's candidates
    BusinessCode,      // 事業所の番号: a business's own code in the row's municipality and town
    OtherTownCode,     // 別の町域の番号: a code Japan Post lists for another town
    MunicipalityCode,  // 市区町村の番号: the general code where the address names a town of its own code
    UnknownCode,       // 存在しない番号: a code Japan Post does not list
    Empty,             // 空
    Unreadable,        // 読めない: not a postal code
    NoAddress,         // 照合できない: a listed code, but the address gives none to compare with
};
inline constexpr int kPostalCheckKinds = 8;

// The kinds in the order the review and the report name them.
inline constexpr std::array<PostalCheckKind, kPostalCheckKinds> kPostalCheckKindOrder = {
    PostalCheckKind::Match,         PostalCheckKind::BusinessCode,
    PostalCheckKind::OtherTownCode, PostalCheckKind::MunicipalityCode,
    PostalCheckKind::UnknownCode,   PostalCheckKind::Empty,
    PostalCheckKind::Unreadable,    PostalCheckKind::NoAddress,
};

QString postalCheckKindText(PostalCheckKind kind);
// The report's JSON name of a kind.
QString postalCheckKindKey(PostalCheckKind kind);

struct ExistingPostalCode {
    enum class State { Empty, Unreadable, Code };
    State state = State::Empty;
    QString code;  // Code: seven narrow digits
    QString text;  // the cell's text as read (Unreadable: to show the user what was there)
};

// A text of 7 digits, with or without the hyphen after the third, narrow or
// wide, blanks and a leading 〒 aside; a number cell of a whole number below
// 10,000,000 with the zeros in front that a number loses (600001: 0600001).
// valueText is the cell's value as text; an error cell passes none.
ExistingPostalCode readExistingPostalCode(cell::ValueKind kind, const QString& valueText);

// What the run found for the row's address: its code and how far it reached.
struct RowPostalMatch {
    QString code;
    QStringView key;  // the address in the keys' normal form
    MatchDepth depth = MatchDepth::None;
    QStringList candidateCodes;
};

struct PostalCheckResult {
    PostalCheckKind kind = PostalCheckKind::Empty;
    // The code as read, hyphenated (060-0001); the cell's text when it is none.
    QString existingText;
    // The place Japan Post lists the existing code for, when that is not the
    // row's own code: the town, the municipality, or the business and its address.
    QString codePlace;
};

class PostalCodeJudge {
public:
    explicit PostalCodeJudge(refdb::PostalCheckTables tables) : m_tables(std::move(tables)) {}

    // match: none when the row's address was not found or is empty.
    PostalCheckResult judge(const ExistingPostalCode& existing, const std::optional<RowPostalMatch>& match) const;

private:
    PostalCheckKind judgeListed(const QString& code, const RowPostalMatch& match) const;
    QString placeOf(const QString& code) const;
    const QString& cachedPlaceOf(const QString& code) const;

    refdb::PostalCheckTables m_tables;
    // A list repeats its codes: each place text is made once.
    mutable QHash<QString, QString> m_placeByCode;
};

struct PostalCheckCounts {
    std::array<int, kPostalCheckKinds> byKind{};
    // --keep-business-codes: the rows whose business code was left in place.
    int keptBusinessCodes = 0;

    int& operator[](PostalCheckKind kind) { return byKind[std::size_t(kind)]; }
    int operator[](PostalCheckKind kind) const { return byKind[std::size_t(kind)]; }
    friend bool operator==(const PostalCheckCounts&, const PostalCheckCounts&) = default;
};

}  // namespace nupera
