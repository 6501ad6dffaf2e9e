#include "refdb_build/jo_shorthand.h"

#include "refdb_build/numerals.h"

#include <QRegularExpression>

namespace nupera::refdb_build {

void addJoShorthand(const TownGroup& group, std::vector<PlaceRecord>& written)
{
    static const QRegularExpression kJoTown(QStringLiteral("^(.+?)([０-９]+|[一二三四五六七八九十百]+)条$"));
    const QRegularExpressionMatch match = kJoTown.match(group.base);
    if (!match.hasMatch())
        return;
    const auto number = parseNumber(match.captured(2));
    if (!number)
        return;
    // The dash closes the number, so 月寒東３－ is never read in 月寒東３０－.
    const QString jo = match.captured(1) + wideDigits(*number) + u'－';
    addWrittenForm(written, group, jo, group.base, group.aloneCode, KeyKind::JoShorthand);
    // Where the data lists the 条's 丁目, a listed one takes its own code; an
    // unlisted one stays with the 条 alone.
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions) {
            if (s.unit != QStringLiteral("丁目"))
                continue;
            const QString chome = wideDigits(s.number) + u'－';
            addWrittenForm(written, group, jo + chome, group.base + chome, row.postalCode, KeyKind::JoShorthand);
        }
    }
}

}  // namespace nupera::refdb_build
