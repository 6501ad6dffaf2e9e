#include "engine/column_letters.h"

#include "base/error.h"

namespace nupera {
namespace {

constexpr int kAlphabet = 26;
constexpr int kFirstLetters = 12;  // A … L

QString lastLetter(int remainder)
{
    if (remainder < 0)
        return QString();
    if (remainder == 0)
        return QStringLiteral("Z");
    return QString(QChar(char16_t(u'A' + remainder - 1)));
}

QString firstLetter(int quotient)
{
    if (quotient < 1 || quotient > kFirstLetters)
        return QString();
    return QString(QChar(char16_t(u'A' + quotient - 1)));
}

}  // namespace

QString 英字列に変換(int column)
{
    // n − 1 must stay a 16-bit number.
    if (column <= -32768 || column > 32767)
        throw Error(ErrorCode::ColumnInvalid, QStringLiteral("列番号 %1 は扱える範囲を超えています。").arg(column));
    // C++ division truncates toward zero and the remainder keeps the sign of n.
    return firstLetter((column - 1) / kAlphabet) + lastLetter(column % kAlphabet);
}

QString columnHeading(int column)
{
    return 英字列に変換(column) + QStringLiteral("( ") + QString::number(column) + QStringLiteral(" 列)");
}

}  // namespace nupera
