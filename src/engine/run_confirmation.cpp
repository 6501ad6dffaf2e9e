/*
 * Builds the Japanese text that states what a run will do: the sheet's size, then the address,
 * prefecture and postal code sentences, drawn from the choices and left out where no choice calls
 * for them. Columns are shown with their letters, so a shown column text that is neither empty nor
 * a number ends the whole build with ColumnInvalid.
 */
#include "engine/run_confirmation.h"

#include "base/error.h"
#include "engine/column_letters.h"
#include "engine/column_text.h"

namespace nupera {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// "3 列(C列" – the closing words differ from sentence to sentence.
QString columnPhrase(const QString& columnText)
{
    // Leaves the bracket open; the literal each caller adds next closes it.
    return columnText + QStringLiteral(" 列(") + columnLettersOf(columnText);
}

QString addressSentence(const 変換設定& choices)
{
    QString sentence =
        QStringLiteral("対象住所は ") + columnPhrase(choices.addressColumn) + QStringLiteral("列)で ") + kLineBreak;
    // Overwriting is looked at first and wins if both choices are set; with neither, the opening
    // sentence is dropped too.
    if (choices.overwriteAddress)
        return sentence + QStringLiteral("修正などした住所を対象住所と同じ ") + columnPhrase(choices.addressColumn) +
               QStringLiteral("列)に上書きします。");
    if (choices.writeToOtherColumn)
        return sentence + columnPhrase(choices.outputColumn) + QStringLiteral("列)に修正などした住所を書込みます。");
    return QString();
}

QString prefectureSentence(const 変換設定& choices)
{
    QString sentence;
    // The two flags are read apart: both set give both sentences, neither gives none.
    if (choices.withPrefecture)
        sentence += kLineBreak + kLineBreak + QStringLiteral("住所には県名から設定します。");
    if (choices.withoutPrefecture)
        sentence += kLineBreak + kLineBreak + QStringLiteral("住所には県名を設定しません。");
    return sentence;
}

QString postalSentence(const 変換設定& choices)
{
    if (!choices.writePostalCode)
        return QString();
    return kLineBreak + kLineBreak + QStringLiteral("郵便番号を ") + columnPhrase(choices.postalColumn) +
           (choices.withHyphen ? QStringLiteral("列)にハイフォン付きで設定します。")
                               : QStringLiteral("列)にハイフォン無しで設定します。"));
}

}  // namespace

QString columnLettersOf(const QString& columnText)
{
    // An empty column text is shown without letters instead of raising an error.
    if (columnText.isEmpty())
        return QString();
    const std::optional<double> value = numericValue(columnText);
    if (!value)
        throw Error(ErrorCode::ColumnInvalid, QStringLiteral("列の設定「%1」は数字ではありません。").arg(columnText));
    return 英字列に変換(roundToColumnNumber(*value));
}

QString runConfirmation(const 変換設定& choices, int sheetRows, int sheetColumns)
{
    return QStringLiteral("対象ファイルは　") + QString::number(sheetRows) + QStringLiteral(" 行 ") +
           QString::number(sheetColumns) + QStringLiteral(" 列です。") + kLineBreak + kLineBreak +
           addressSentence(choices) + prefectureSentence(choices) + postalSentence(choices);
}

}  // namespace nupera
