/*
 * Stands between the parsed options and the run: it translates the options into the run's
 * settings, locates and opens the reference database, tests the choices against each other and
 * against the workbook, and words the final report. The functions share no state and work from
 * what they are passed. Tests of the user's choices return a message or conflict, or nullopt when
 * there is nothing to refuse, and the caller decides how to stop. Some need only the options and
 * can run first; others need the open workbook's format or column count.
 */
#include "cli/nupera_convert_session.h"

#include "base/error.h"
#include "base/program_title.h"
#include "engine/column_checks.h"
#include "engine/normalization.h"
#include "refdb/database_location.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace nupera::convert {
namespace {

QString columnText(const std::optional<int>& column) { return column ? QString::number(*column) : QString(); }

QString jsonString(const QString& text)
{
    // QJsonDocument does the escaping but takes only an array or object, so the text is wrapped in
    // an array and the two brackets are cut off again. C:\a becomes ["C:\\a"] and then "C:\\a",
    // with its quotes kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

変換設定 conversionSettingsOf(const ConvertOptions& options)
{
    変換設定 settings;
    settings.workbookPath = options.workbook;
    settings.sheetName = options.sheet;
    settings.addressColumn = QString::number(options.addressColumn);
    settings.outputColumn = columnText(options.outputColumn);
    settings.postalColumn = columnText(options.postalColumn);
    // The settings hold each choice as two opposite flags. Both are derived from the same option
    // so that exactly one is true: without --output-column, overwriteAddress is true and
    // writeToOtherColumn false.
    settings.overwriteAddress = !options.outputColumn;
    settings.writeToOtherColumn = options.outputColumn.has_value();
    settings.writePostalCode = options.postalColumn.has_value();
    settings.noPostalCode = !options.postalColumn;
    settings.withPrefecture = options.withPrefecture;
    settings.withoutPrefecture = !options.withPrefecture;
    settings.withHyphen = options.withHyphen;
    settings.withoutHyphen = !options.withHyphen;
    return settings;
}

// Tests the same settings the run will get. The column of --check-postal-column is not among them;
// postalCheckRefusal covers it.
std::optional<Conflict> conflictOf(const ConvertOptions& options)
{
    const 変換設定 settings = conversionSettingsOf(options);
    return findConflict(ColumnChoices{settings.addressColumn, settings.outputColumn, settings.postalColumn,
                                      settings.writeToOtherColumn, settings.writePostalCode});
}

QStringList databasePlacesOf(const ConvertOptions& options)
{
    // A database named by the user is the only place tried, so a mistyped path is reported instead
    // of a default database being used silently.
    if (!options.database.isEmpty())
        return {options.database};
    return refdb::referenceDatabasePlaces(QCoreApplication::applicationDirPath());
}

QString databasePathOf(const ConvertOptions& options)
{
    const QStringList places = databasePlacesOf(options);
    for (const QString& place : places) {
        if (QFileInfo(place).isFile())
            return place;
    }
    // With no file found, the first place still gives the caller a path; databaseFileMissing is
    // what reports the absence.
    return places.first();
}

QString settingsPathOf(const ConvertOptions& options)
{
    return options.settings.isEmpty() ? refdb::defaultSettingsPath() : options.settings;
}

// Needs at least one place, since the message takes the file name from the first. One existing
// file is enough for nullopt; failing that, a folder of that name gets its own error before the
// general one.
std::optional<Error> databaseFileMissing(const QStringList& placesTried)
{
    if (std::any_of(placesTried.begin(), placesTried.end(), [](const QString& p) { return QFileInfo(p).isFile(); }))
        return std::nullopt;
    for (const QString& place : placesTried) {
        if (QFileInfo(place).isDir())
            return refdb::databaseIsFolder(place);
    }
    QStringList shown;
    for (const QString& place : placesTried) {
        // Absolute, so that the user sees which working directory was meant;
        // run from the program's own folder, both places are one.
        const QString line = QStringLiteral("　") + QFileInfo(place).absoluteFilePath();
        if (!shown.contains(line))
            shown << line;
    }
    return Error(
        ErrorCode::DatabaseNotFound,
        QStringLiteral("参照データベース %1 が見つかりません。探した場所:\r\n%2\r\n"
                       "%3 と同じフォルダに置くか、--database で指定して下さい。")
            .arg(QFileInfo(placesTried.first()).fileName(), shown.join(QStringLiteral("\r\n")), executableName()));
}

// Hands the database out only after its prefecture matches, so one for another prefecture stops
// with an error before any row is converted.
refdb::ReferenceDatabase openCheckedDatabase(const QString& databasePath, const QByteArray& password)
{
    refdb::ReferenceDatabase database = refdb::ReferenceDatabase::open(databasePath, password);
    const QString prefecture = database.readTargetPrefecture();
    if (prefecture != kTargetPrefecture) {
        throw Error(ErrorCode::DatabaseWrongPrefecture,
                    QStringLiteral("参照データベース %1 は%2のものです。%3の参照データベースを指定して下さい。")
                        .arg(databasePath, prefecture, kTargetPrefecture));
    }
    return database;
}

// Meant for .xls workbooks only. The parser accepts columns up to 16384, and the narrower limit
// can be applied only once the format is known. If both columns fail, the output column's message
// is shown.
std::optional<QString> xlsColumnRefusal(const ConvertOptions& options)
{
    // The address column is held against the sheet's own columns, which an
    // .xls sheet has no more than 256 of.
    const ColumnCheckResult output = 変換後住所列チェック(columnText(options.outputColumn));
    if (output.failure)
        return output.failure->message;
    const ColumnCheckResult postal = 郵便番号列チェック(columnText(options.postalColumn));
    if (postal.failure)
        return postal.failure->message;
    return std::nullopt;
}

std::optional<QString> outputNameRefusal(const ConvertOptions& options, book::Format format)
{
    const QString named = QFileInfo(options.output).suffix().toLower();
    const QStringList workbookSuffixes = {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsm")};
    // Only the three workbook suffixes are judged, in either case of letters; a name such as
    // result.bak passes.
    if (options.output.isEmpty() || !workbookSuffixes.contains(named))
        return std::nullopt;
    QString expected = QStringLiteral("xls");
    if (format == book::Format::Xlsx) {
        // An .xlsm keeps its macros and their content type: under an .xlsx
        // name Excel would refuse to open it, and the other way round.
        const QString own = QFileInfo(options.workbook).suffix().toLower();
        expected = own == QLatin1String("xlsm") ? own : QStringLiteral("xlsx");
        // A workbook whose own name ends in neither suffix does not show which of the two it
        // should be, so both are accepted. Only .xls is still refused, with .xlsx as the
        // suggestion.
        if (own != QLatin1String("xlsx") && own != QLatin1String("xlsm") && named != QLatin1String("xls"))
            return std::nullopt;
    }
    if (named == expected)
        return std::nullopt;
    // All four texts go in with one arg call, so a "%2" inside a path is not taken for a
    // placeholder.
    return QStringLiteral("--output の %1 は .%2 のブックの名前ですが、ブック %3 は .%4 の形式です。"
                          "拡張子を .%4 にして下さい。")
        .arg(options.output, named, options.workbook, expected);
}

std::optional<int> checkColumnOf(const ConvertOptions& options)
{
    if (options.checkPostalColumn)
        return options.checkPostalColumn;
    // Keeping business codes means checking what already stands in the postal column:
    // --postal-column 5 with --keep-business-codes gives 5.
    if (options.keepBusinessCodes)
        return options.postalColumn;
    return std::nullopt;
}

std::optional<QString> postalCheckRefusal(const ConvertOptions& options)
{
    if (options.checkPostalColumn && *options.checkPostalColumn == options.addressColumn)
        return QStringLiteral("--check-postal-column には、住所の列 (--address-column) とは別の、"
                              "郵便番号のある列を指定して下さい。");
    // Only one column is checked per run. Keeping codes in column 5 while checking column 6 is
    // refused; naming 5 for both is allowed.
    if (options.keepBusinessCodes && options.checkPostalColumn && options.checkPostalColumn != options.postalColumn)
        return QStringLiteral("--keep-business-codes が残すのは --postal-column の列にある番号です。"
                              "--check-postal-column は省略するか、--postal-column と同じ列にして下さい。");
    return std::nullopt;
}

// With 8 columns in the sheet, 8 passes and 9 is refused. Only an explicit --check-postal-column
// is tested, not a column implied by --keep-business-codes.
std::optional<QString> checkColumnOutsideSheet(const ConvertOptions& options, int lastColumn)
{
    if (!options.checkPostalColumn || *options.checkPostalColumn <= lastColumn)
        return std::nullopt;
    return QStringLiteral("--check-postal-column の列 %1 はシートの列数 (%2) を超えています。"
                          "郵便番号のある列を指定して下さい。")
        .arg(*options.checkPostalColumn)
        .arg(lastColumn);
}

QString jsonReport(const 変換統計& s, const QString& savedPath, const QString& databasePath,
                   const std::optional<PostalCheckCounts>& checkCounts)
{
    QString check;
    if (checkCounts) {
        QStringList counts;
        for (const PostalCheckKind kind : kPostalCheckKindOrder)
            counts << QStringLiteral("\"%1\":%2").arg(postalCheckKindKey(kind)).arg((*checkCounts)[kind]);
        counts << QStringLiteral("\"kept_business_codes\":%1").arg(checkCounts->keptBusinessCodes);
        // Carries its own trailing comma, so the object stays valid JSON when no check was made
        // and this part is empty.
        check = QStringLiteral("\"postal_check\":{%1},").arg(counts.join(u','));
    }
    return QStringLiteral("{\"target_rows\":%1,\"merger_corrected\":%2,\"notation_aligned\":%3,"
                          "\"unchanged\":%4,\"unsupported\":%5,%6\"saved\":%7,\"database\":%8}")
        .arg(s.targetRows)
        .arg(s.mergerCorrectedRows)
        .arg(s.notationAlignedRows)
        .arg(s.unchangedRows)
        .arg(s.unsupportedRows)
        .arg(check, jsonString(savedPath), jsonString(databasePath));
}

QString textReport(const QString& closingReport, const QString& databasePath,
                   const std::optional<PostalCheckCounts>& checkCounts)
{
    QString text = closingReport;
    if (!text.endsWith(u'\n'))
        text += u'\n';
    if (checkCounts) {
        text += QStringLiteral("既存の郵便番号の照合:\n");
        for (const PostalCheckKind kind : kPostalCheckKindOrder)
            text += QStringLiteral("  %1: %2 行\n").arg(postalCheckKindText(kind)).arg((*checkCounts)[kind]);
        // Shown only when rows were kept, whereas the JSON report gives this count even when it is
        // 0.
        if (checkCounts->keptBusinessCodes > 0)
            text += QStringLiteral("  事業所の番号をそのまま残した行: %1 行\n").arg(checkCounts->keptBusinessCodes);
    }
    return text + QStringLiteral("参照データベース: ") + databasePath + u'\n';
}

QString terminalText(const QString& message)
{
    QString text = message;
    // The pairs must go first: replacing single carriage returns before them would turn each
    // "\r\n" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

}  // namespace nupera::convert
