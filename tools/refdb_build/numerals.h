#pragma once

// Numbers in town names: Japan Post writes 北一条西 and 大通西２０丁目, people
// write 北1条西 and 二十丁目 as well.

#include <QString>

#include <optional>

namespace nupera::refdb_build {

// 20 → ２０
QString wideDigits(int number);

// 20 → 二十, 105 → 百五; 1 … 9999.
QString kanjiNumeral(int number);

// Wide or narrow digits, or a kanji numeral (十二, 二十, 百五); nothing else.
std::optional<int> parseNumber(const QString& text);

// Every kanji numeral right before 条, 丁目, 線, 号 or 区 written in wide
// digits (北一条西 → 北１条西, 東十二線 → 東１２線); the text as it was when it
// has none.
QString withArabicNumerals(const QString& town);

// Every number in wide digits right before 条, 丁目, 線, 号 or 区 written as
// a kanji numeral (９条通 → 九条通, 東１２線 → 東十二線), as the registries and
// many people write the towns that Japan Post numbers in Arabic digits.
QString withKanjiNumerals(const QString& town);

// 条 left out between a direction and its number, as Sapporo and Obihiro write
// their grid addresses (北１条西 → 北１西, 西１条南 → 西１南); the text as it was
// when it has no such 条.
QString withoutJo(const QString& town);

}  // namespace nupera::refdb_build
