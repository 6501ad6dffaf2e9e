/*
 * Gives each KeyKind the Japanese label under which the builder reports its count of keys. The
 * switch has no default, so a compiler that warns about unhandled enumerators points to a kind
 * added without a label.
 */
#include "refdb_build/key_kind.h"

namespace nupera::refdb_build {

QString keyKindLabel(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Name:
        return QStringLiteral("郵政の町域名とその書き方");
    case KeyKind::OtherNumerals:
        return QStringLiteral("条・線・号・丁目の数字の漢数字と算用数字");
    case KeyKind::NoteParts:
        return QStringLiteral("括弧の注記が分ける部分");
    case KeyKind::JoShorthand:
        return QStringLiteral("N－M（N条M丁目）の略記");
    case KeyKind::ShortName:
        return QStringLiteral("町の省略とケ・が、の・ノの書き分け");
    case KeyKind::NumberEnd:
        return QStringLiteral("番号の後の文字まで含むキー");
    case KeyKind::BareChome:
        return QStringLiteral("丁目を書かない末尾の丁目の番号");
    case KeyKind::BareLot:
        return QStringLiteral("番地を書かない末尾の番地");
    case KeyKind::AreaWordParts:
        return QStringLiteral("字を置いた町域の部分");
    case KeyKind::Parenthesised:
        return QStringLiteral("括弧で書いた町域の部分");
    case KeyKind::LegalOaza:
        return QStringLiteral("大字…村字…の書き方");
    case KeyKind::Merger:
        return QStringLiteral("合併前の市町村名");
    }
    // Reached only by a value that is none of the enumerators, which gets a null string.
    return {};
}

}  // namespace nupera::refdb_build
