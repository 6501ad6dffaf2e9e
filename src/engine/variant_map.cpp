/*
 * Folds the ordered pairs into a table of 65,536 entries, one for each UTF-16 code unit, and
 * translates text by one lookup per character. The constructor does the folding; apply() and
 * applyTo() only read the table, and the result is as long as the text.
 */
#include "engine/variant_map.h"

#include "base/error.h"

namespace nupera {
namespace {

bool isValidPair(const VariantPair& pair)
{
    return pair.search.size() == 1 && pair.replacement.size() == 1 && pair.search != pair.replacement;
}

}  // namespace

VariantMap::VariantMap(const VariantTable& pairs)
{
    if (pairs.empty())
        return;
    m_replacementOf.resize(0x10000);
    for (std::size_t unit = 0; unit < m_replacementOf.size(); ++unit)
        m_replacementOf[unit] = char16_t(unit);
    // Pair k acts on whatever the earlier pairs left: every character that
    // has become S(k) by now turns into R(k).
    std::vector<char16_t> touched;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const VariantPair& pair = pairs[k];
        if (!isValidPair(pair))
            throw Error(
                ErrorCode::VariantPairInvalid,
                QStringLiteral("異体字の組 %1 番目が一文字から別の一文字への置換になっていません。").arg(k + 1));
        const char16_t search = pair.search.at(0).unicode();
        const char16_t replacement = pair.replacement.at(0).unicode();
        touched.push_back(search);
        // A unit not in touched still maps to itself, so only those listed can hold search now.
        // With A→B then B→C, the second pass finds A and B both at B and sends both to C.
        for (char16_t unit : touched) {
            if (m_replacementOf[unit] == search)
                m_replacementOf[unit] = replacement;
        }
    }
}

QString VariantMap::apply(const QString& text) const
{
    QString result;
    applyTo(text, result);
    return result;
}

void VariantMap::applyTo(const QString& text, QString& result) const
{
    if (m_replacementOf.empty()) {
        result = text;
        return;
    }
    result.resize(text.size());
    QChar* out = result.data();
    for (QChar c : text)
        *out++ = QChar(m_replacementOf[c.unicode()]);
}

}  // namespace nupera
