/*
 * Turns the two CSV tables into records in file order and throws at the first row that breaks its
 * rules. Each reader loads a file and hands the text to its parser, which uses the name only in
 * error messages. Repeated rows are kept.
 */
#include "refdb_build/source_files.h"

#include "base/error.h"
#include "refdb_build/csv_text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nupera::refdb_build {
namespace {

// The message of VariantTableTooLarge spells this number out, so both must change together.
constexpr qsizetype kMaxVariantPairs = 917;

std::vector<QStringList> recordsAfterHeading(const QString& text)
{
    // The first record is dropped without a look at its content; a table with no records gives an
    // empty list.
    std::vector<QStringList> records = parseCsv(text);
    if (!records.empty())
        records.erase(records.begin());
    return records;
}

}  // namespace

std::vector<Merger> parseMergers(const QString& text, const QString& name)
{
    static const QRegularExpression kDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    static const QRegularExpression kCodePrefix(QStringLiteral("^[0-9]{1,7}$"));
    std::vector<Merger> mergers;
    int line = 1;
    for (const QStringList& fields : recordsAfterHeading(text)) {
        ++line;
        auto bad = [&] {
            return Error(ErrorCode::DatabaseDamaged, QStringLiteral("%1 の %2 行目が読めません。").arg(name).arg(line));
        };
        if (fields.size() < 5 || !kDate.match(fields.at(0)).hasMatch() || fields.at(1).isEmpty() ||
            fields.at(2).isEmpty())
            throw bad();
        // The sixth field may be absent, which leaves addedSuffix empty. Several code prefixes
        // share one field, separated by spaces; extra spaces produce no empty prefix.
        Merger merger{
            fields.at(0),   fields.at(1), fields.at(2), fields.at(3), fields.at(4).split(u' ', Qt::SkipEmptyParts),
            fields.value(5)};
        for (const QString& prefix : merger.codePrefixes) {
            if (!kCodePrefix.match(prefix).hasMatch())
                throw bad();
        }
        mergers.push_back(std::move(merger));
    }
    return mergers;
}

std::vector<Merger> readMergers(const QString& path)
{
    return parseMergers(readSourceFile(path), QFileInfo(path).fileName());
}

VariantTable parseVariants(const QString& text, const QString& name)
{
    VariantTable pairs;
    int line = 1;
    for (const QStringList& fields : recordsAfterHeading(text)) {
        ++line;
        // A character outside the Basic Multilingual Plane has size 2 and is refused here.
        if (fields.size() < 2 || fields.at(0).size() != 1 || fields.at(1).size() != 1 || fields.at(0) == fields.at(1))
            throw Error(ErrorCode::VariantPairInvalid,
                        QStringLiteral("%1 の %2 行目は 1 文字を別の 1 文字に置き換える組ではありません。")
                            .arg(name)
                            .arg(line));
        pairs.push_back({fields.at(0), fields.at(1)});
    }
    // Exactly 917 pairs pass. A malformed row is reported first, since this check waits for the
    // whole table.
    if (qsizetype(pairs.size()) > kMaxVariantPairs)
        throw Error(ErrorCode::VariantTableTooLarge,
                    QStringLiteral("%1 は %2 組あり、上限の 917 組を超えています。").arg(name).arg(pairs.size()));
    return pairs;
}

VariantTable readVariants(const QString& path)
{
    return parseVariants(readSourceFile(path), QFileInfo(path).fileName());
}

}  // namespace nupera::refdb_build
