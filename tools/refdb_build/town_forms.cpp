/*
 * Derives the other spellings of one town name from its base text. baseForms runs the steps in
 * order, and addForm drops empty results and repeats, so a helper may return nothing or its input
 * unchanged. The first form with a given text keeps its kind, so the order of the calls decides
 * which kind a shared spelling gets.
 */
#include "refdb_build/town_forms.h"

#include "refdb_build/numerals.h"

#include <algorithm>

namespace nupera::refdb_build {
namespace {

QString swapped(const QString& text, QChar from, QChar to)
{
    QString result = text;
    return result.replace(from, to);
}

void addForm(std::vector<BaseForm>& forms, const BaseForm& form)
{
    const bool known = std::any_of(forms.begin(), forms.end(), [&](const BaseForm& f) { return f.text == form.text; });
    if (!known && !form.text.isEmpty())
        forms.push_back(form);
}

// 豊川町 → 豊川, where no other town of the municipality starts with 豊川: it
// is only read before a number, since alone it may begin a name that is not in
// the data at all.
QString shortName(const QString& base, const QStringList& townsOfMunicipality)
{
    // A two-character name such as 豊町 is refused, as it would leave a single character.
    if (!base.endsWith(u'町') || base.size() < 3)
        return {};
    const QString candidate = base.chopped(1);
    // The list may hold base itself, which must not count as its own rival.
    const bool startsAnother =
        std::any_of(townsOfMunicipality.begin(), townsOfMunicipality.end(),
                    [&](const QString& town) { return town != base && town.startsWith(candidate); });
    return startsAnother ? QString() : candidate;
}

}  // namespace

QStringList kanaSpellings(const QString& text)
{
    QStringList spellings;
    const std::pair<QChar, QChar> pairs[] = {{u'ケ', u'が'}, {u'が', u'ケ'}, {u'の', u'ノ'}, {u'ノ', u'の'}};
    for (const auto& [from, to] : pairs) {
        // Each swap starts from the original text, so a name with both ケ and の yields two
        // spellings with one pair changed, none with both.
        const QString spelling = swapped(text, from, to);
        if (spelling != text && !spellings.contains(spelling))
            spellings.append(spelling);
    }
    return spellings;
}

std::vector<BaseForm> baseForms(const QString& base, const QStringList& townsOfMunicipality)
{
    std::vector<BaseForm> forms{{base, KeyKind::Name, false}};
    const QString arabic = withArabicNumerals(base);
    addForm(forms, {arabic, KeyKind::Name, false});
    addForm(forms, {withoutJo(arabic), KeyKind::Name, false});
    addForm(forms, {withKanjiNumerals(base), KeyKind::OtherNumerals, false});
    // Where arabic equals base, the second pass adds nothing.
    for (const QString& form : {base, arabic}) {
        for (const QString& spelling : kanaSpellings(form))
            addForm(forms, {spelling, KeyKind::ShortName, false});
    }
    addForm(forms, {shortName(base, townsOfMunicipality), KeyKind::ShortName, true});
    return forms;
}

}  // namespace nupera::refdb_build
