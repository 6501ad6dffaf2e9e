/*
 * Tests the chosen columns rule by rule and returns the first conflict with its message, or
 * nullopt. The order matters, as later rules rely on earlier ones having passed. R1 and R2 compare
 * the texts as they stand, while R4 and R5 can also compare column numbers through sameColumn.
 */
#include "engine/conflict_rules.h"

#include "engine/column_text.h"

namespace nupera {
namespace {

Conflict conflict(ConflictRule rule, const QString& first, const QString& second)
{
    return Conflict{rule, first + QStringLiteral("\r\n\r\n") + second};
}

bool sameColumn(const QString& left, const QString& right)
{
    if (left == right)
        return true;
    const std::optional<int> leftColumn = leadingColumnNumber(left);
    // Two empty optionals compare equal, so without the first test two different texts that name
    // no column would count as the same one.
    return leftColumn && leftColumn == leadingColumnNumber(right);
}

}  // namespace

std::optional<Conflict> findConflict(const ColumnChoices& c)
{
    // When both texts are empty they are equal, so R1 is reported and not R2.
    if (c.writeToOtherColumn && c.outputColumn == c.addressColumn)
        return conflict(
            ConflictRule::R1,
            QStringLiteral("対象住所列と 「違う列に書き込む」 を選択しながら、同じ列に書き込むようになっています。"),
            QStringLiteral("選択値を見直して下さい。"));
    if (c.writeToOtherColumn && c.outputColumn.isEmpty())
        return conflict(
            ConflictRule::R2,
            QStringLiteral("対象住所列と 「違う列に書き込む」 を選択しながら、書き込む列が設定されていません。"),
            QStringLiteral("書き込む列を設定して下さい。"));
    // Tested before R5, where an empty postal text would equal an empty output text and be
    // reported as a clash.
    if (c.writePostalCode && c.postalColumn.isEmpty())
        return conflict(ConflictRule::R3, QStringLiteral("郵便番号を書き込む列が設定されていません。"),
                        QStringLiteral("郵便番号を書き込む列を設定して下さい。"));
    if (c.writePostalCode && sameColumn(c.postalColumn, c.addressColumn))
        return conflict(ConflictRule::R4,
                        QStringLiteral("対象住所の列に郵便番号を書き込むように列が設定されています。"),
                        QStringLiteral("郵便番号を書き込む列を変えて設定して下さい。"));
    // Under Option1 the leftover converted-address text is compared as it stands;
    // only a column the run writes the address into is compared as a number.
    const bool postalOnOutput =
        c.postalColumn == c.outputColumn || (c.writeToOtherColumn && sameColumn(c.postalColumn, c.outputColumn));
    // With Option2 off, postal 05 and output 5 pass here, but 5 and 5 are still a conflict.
    if (c.writePostalCode && postalOnOutput)
        return conflict(ConflictRule::R5,
                        QStringLiteral("修正住所の列に郵便番号を書き込むように列が設定されています。"),
                        QStringLiteral("どちらかの書き込む列を変えて設定して下さい。"));
    return std::nullopt;
}

}  // namespace nupera
