/*
 * Filters postal records down to one prefecture and joins town texts that run over several rows. A
 * town whose parenthesis is still open makes the next row a candidate for joining, and the code
 * and municipality must match as well.
 */
#include "refdb_build/ken_all_reader.h"

#include "base/error.h"
#include "refdb_build/csv_text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nupera::refdb_build {
namespace {

// The column numbers below count from 0. A record with more columns than this is accepted, one
// with fewer is refused.
constexpr qsizetype kColumns = 15;
constexpr int kPostalCode = 2;
constexpr int kPrefecture = 6;
constexpr int kMunicipality = 7;
constexpr int kTown = 8;

bool parenthesisOpen(const QString& town) { return town.count(u'（') > town.count(u'）'); }

}  // namespace

std::vector<PostalRow> parseKenAll(const QString& text, const QString& prefecture, const QString& name)
{
    static const QRegularExpression kSevenDigits(QStringLiteral("^[0-9]{7}$"));
    std::vector<PostalRow> rows;
    bool continuing = false;
    // Counts records and not lines: blank lines are left out, and a quoted field may hold line
    // breaks.
    int recordNumber = 0;
    for (const QStringList& fields : parseCsv(text)) {
        ++recordNumber;
        if (fields.size() < kColumns || !kSevenDigits.match(fields.at(kPostalCode)).hasMatch())
            throw Error(
                ErrorCode::DatabaseDamaged,
                QStringLiteral("%1 の %2 件目は郵便番号データの形式ではありません。").arg(name).arg(recordNumber));
        const PostalRow row{fields.at(kPostalCode), fields.at(kMunicipality), fields.at(kTown)};
        const bool wanted = fields.at(kPrefecture) == prefecture;
        if (continuing && wanted && !rows.empty() && rows.back().postalCode == row.postalCode &&
            rows.back().municipality == row.municipality) {
            rows.back().town += row.town;
            // Checked on the joined text, since the opening parenthesis may stand in an earlier
            // row: Ａ（１、 followed by ２） becomes Ａ（１、２） and ends the joining.
            continuing = parenthesisOpen(rows.back().town);
            continue;
        }
        continuing = false;
        if (!wanted)
            continue;
        rows.push_back(row);
        continuing = parenthesisOpen(row.town);
    }
    return rows;
}

std::vector<PostalRow> readKenAll(const QString& path, const QString& prefecture)
{
    return parseKenAll(readSourceFile(path), prefecture, QFileInfo(path).fileName());
}

}  // namespace nupera::refdb_build
