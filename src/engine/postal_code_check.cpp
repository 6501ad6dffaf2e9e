/*
 * Turns the postal code found in a cell into seven narrow digits, or into a state saying it is
 * empty or unreadable, and judges it against the reference tables. The judge asks first whether
 * the tables list the code, and only then how it stands to the code of the row's address. Place
 * texts are made on first need and cached by const methods without a lock, so calls on one judge
 * must not overlap between threads.
 */
#include "engine/postal_code_check.h"

#include <QSet>

#include <algorithm>

#include <cmath>

namespace nupera {
namespace {

constexpr qsizetype kCodeDigits = 7;

// The dashes people put between the two parts of a code, as the variant
// table's dash-like characters.
bool isDash(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'－':
    case u'‐':
    case u'‑':
    case u'‒':
    case u'–':
    case u'—':
    case u'―':
    case u'−':
    case u'ー':
    case u'ｰ':
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c) { return c == u' ' || c == u'　' || c == u'\t'; }

// Seven digits from a code written by hand, else nothing.
std::optional<QString> codeOfText(const QString& text)
{
    QString digits;
    bool dashSeen = false;
    // One 〒 may come before the first digit, with blanks around it; a second one, or one after a
    // digit, makes the text unreadable.
    bool markAllowed = true;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        if (c == u'〒' && markAllowed) {
            markAllowed = false;
            continue;
        }
        markAllowed = false;
        if (c >= u'0' && c <= u'9') {
            digits += c;
        } else if (c >= u'０' && c <= u'９') {
            // Both digit blocks run in order, so the distance carries over: ６ lies 6 after ０ and
            // becomes 6.
            digits += QChar(u'0' + (c.unicode() - u'０'));
        } else if (isDash(c) && digits.size() == 3 && !dashSeen) {
            // Taken once, and only when exactly three digits are read: 060-0001 passes, 06-00001
            // and 060--0001 do not. The dash itself is not kept.
            dashSeen = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits.size() != kCodeDigits)
        return std::nullopt;
    return digits;
}

// A number cell holds the code without the zeros in front of it.
std::optional<QString> codeOfNumber(const QString& valueText)
{
    bool isNumber = false;
    const double value = valueText.toDouble(&isNumber);
    // The range test keeps the cast to qint64 within bounds and the result within seven digits. A
    // NaN passes it but fails the last test, as it is unequal to itself.
    if (!isNumber || value < 0 || value >= 1e7 || std::floor(value) != value)
        return std::nullopt;
    // Zeros fill the front up to seven places: 10001 becomes 0010001, and 0 becomes 0000000, which
    // is then looked up like other codes.
    return QStringLiteral("%1").arg(qint64(value), int(kCodeDigits), 10, QChar(u'0'));
}

QString hyphenated(const QString& code) { return code.first(3) + u'-' + code.sliced(3); }

// Cuts at the first wide bracket, so entries of one town that differ only in their note compare
// equal; a name without one comes back whole.
QString townBase(const QString& town) { return town.section(u'（', 0, 0); }

// The towns (municipality and town, notes left out) that codes are listed for.
QSet<QString> townsOf(const refdb::PostalCheckTables& tables, const QStringList& codes)
{
    QSet<QString> towns;
    for (const QString& code : codes) {
        for (const refdb::TownOfCode& town : tables.townsByCode.value(code)) {
            // An entry without a town would add the bare municipality, and two places in it would
            // then count as the same town.
            if (!town.town.isEmpty())
                towns.insert(town.municipality + townBase(town.town));
        }
    }
    return towns;
}

// Unlike in townsOf, entries without a town count here, so a general code still yields its
// municipality.
QSet<QString> municipalitiesOf(const refdb::PostalCheckTables& tables, const QStringList& codes)
{
    QSet<QString> municipalities;
    for (const QString& code : codes) {
        for (const refdb::TownOfCode& town : tables.townsByCode.value(code))
            municipalities.insert(town.municipality);
    }
    return municipalities;
}

// One entry without a town is enough, and a code with no entries is not general.
bool isGeneralCode(const QList<refdb::TownOfCode>& towns)
{
    return std::any_of(towns.begin(), towns.end(), [](const refdb::TownOfCode& town) { return town.town.isEmpty(); });
}

}  // namespace

QString postalCheckKindText(PostalCheckKind kind)
{
    switch (kind) {
    case PostalCheckKind::Match:
        return QStringLiteral("一致");
    case PostalCheckKind::BusinessCode:
        return QStringLiteral("事業所の番号");
    case PostalCheckKind::OtherTownCode:
        return QStringLiteral("別の町域の番号");
    case PostalCheckKind::MunicipalityCode:
        return QStringLiteral("市区町村の番号");
    case PostalCheckKind::UnknownCode:
        return QStringLiteral("存在しない番号");
    case PostalCheckKind::Empty:
        return QStringLiteral("空");
    case PostalCheckKind::Unreadable:
        return QStringLiteral("読めない");
    case PostalCheckKind::NoAddress:
        break;
    }
    return QStringLiteral("照合できない");
}

QString postalCheckKindKey(PostalCheckKind kind)
{
    switch (kind) {
    case PostalCheckKind::Match:
        return QStringLiteral("match");
    case PostalCheckKind::BusinessCode:
        return QStringLiteral("business_code");
    case PostalCheckKind::OtherTownCode:
        return QStringLiteral("other_town_code");
    case PostalCheckKind::MunicipalityCode:
        return QStringLiteral("municipality_code");
    case PostalCheckKind::UnknownCode:
        return QStringLiteral("unknown_code");
    case PostalCheckKind::Empty:
        return QStringLiteral("empty");
    case PostalCheckKind::Unreadable:
        return QStringLiteral("unreadable");
    case PostalCheckKind::NoAddress:
        break;
    }
    return QStringLiteral("no_address");
}

ExistingPostalCode readExistingPostalCode(cell::ValueKind kind, const QString& valueText)
{
    using State = ExistingPostalCode::State;
    // all_of holds for no characters, so an empty text counts as empty too. A number cell is not
    // tested: 0 goes on as a code.
    if (kind == cell::ValueKind::Empty ||
        (kind == cell::ValueKind::Text && std::all_of(valueText.begin(), valueText.end(), isBlank)))
        return {State::Empty, QString(), QString()};
    std::optional<QString> code;
    if (kind == cell::ValueKind::Number)
        code = codeOfNumber(valueText);
    else if (kind == cell::ValueKind::Text)
        code = codeOfText(valueText);
    if (!code)
        return {State::Unreadable, QString(), valueText};
    return {State::Code, *code, valueText};
}

PostalCheckResult PostalCodeJudge::judge(const ExistingPostalCode& existing,
                                         const std::optional<RowPostalMatch>& match) const
{
    using State = ExistingPostalCode::State;
    if (existing.state == State::Empty)
        return {PostalCheckKind::Empty, QString(), QString()};
    if (existing.state == State::Unreadable)
        return {PostalCheckKind::Unreadable, existing.text, QString()};
    const QString& code = existing.code;
    const bool listed = m_tables.townsByCode.contains(code) || m_tables.businessesByCode.contains(code);
    // Asked before the match, so an unlisted code is reported as such even when the address was
    // not found.
    if (!listed)
        return {PostalCheckKind::UnknownCode, hyphenated(code), QString()};
    if (!match)
        return {PostalCheckKind::NoAddress, hyphenated(code), cachedPlaceOf(code)};
    const PostalCheckKind kind = judgeListed(code, *match);
    return {kind, hyphenated(code), kind == PostalCheckKind::Match ? QString() : cachedPlaceOf(code)};
}

const QString& PostalCodeJudge::cachedPlaceOf(const QString& code) const
{
    // The reference points into the hash, and a later insert may move its entries: copy the text
    // before the next call, as judge does.
    auto found = m_placeByCode.constFind(code);
    if (found == m_placeByCode.constEnd())
        found = m_placeByCode.insert(code, placeOf(code));
    return *found;
}

PostalCheckKind PostalCodeJudge::judgeListed(const QString& code, const RowPostalMatch& match) const
{
    if (code == match.code || match.candidateCodes.contains(code))
        return PostalCheckKind::Match;
    const QStringList rowCodes = QStringList{match.code} + match.candidateCodes;
    // The business table goes first: a code in it never becomes MunicipalityCode, even if the town
    // table lists it as well.
    if (const auto businesses = m_tables.businessesByCode.constFind(code);
        businesses != m_tables.businessesByCode.constEnd()) {
        const QSet<QString> rowTowns = townsOf(m_tables, rowCodes);
        for (const refdb::BusinessOfCode& business : *businesses) {
            // Compares the towns behind the codes, so a business still fits when its town's code
            // differs from the row's.
            if (townsOf(m_tables, {business.townCode}).intersects(rowTowns))
                return PostalCheckKind::BusinessCode;
            // A business in a place the postal data does not list as a town
            // (月形町１２１９番地) gets its municipality's general code, as does a
            // row there: the row has to name the business's town, if it has one.
            if (business.townCode == match.code && isGeneralCode(m_tables.townsByCode.value(match.code)) &&
                match.key.contains(business.townKey))
                return PostalCheckKind::BusinessCode;
        }
        return PostalCheckKind::OtherTownCode;
    }
    const QList<refdb::TownOfCode> towns = m_tables.townsByCode.value(code);
    const bool namesOwnTown = match.depth == MatchDepth::Town || match.depth == MatchDepth::TownUndecided;
    // Both limits matter: where the address reached no town, or the municipality differs, a
    // general code is OtherTownCode.
    if (isGeneralCode(towns) && namesOwnTown &&
        municipalitiesOf(m_tables, {code}).intersects(municipalitiesOf(m_tables, rowCodes)))
        return PostalCheckKind::MunicipalityCode;
    return PostalCheckKind::OtherTownCode;
}

QString PostalCodeJudge::placeOf(const QString& code) const
{
    QStringList places;
    for (const refdb::TownOfCode& town : m_tables.townsByCode.value(code)) {
        const QString place = town.municipality + town.town;
        if (!places.contains(place))
            places.append(place);
    }
    const QList<refdb::BusinessOfCode> businesses = m_tables.businessesByCode.value(code);
    if (!businesses.isEmpty()) {
        QStringList names;
        for (const refdb::BusinessOfCode& business : businesses) {
            if (!names.contains(business.name))
                names.append(business.name);
        }
        // Businesses sharing a code share one entry: the address is the first one's and the names
        // are joined, as in address（A、B）.
        const refdb::BusinessOfCode& first = businesses.front();
        places.append(first.municipality + first.town + first.street + u'（' + names.join(u'、') + u'）');
    }
    return places.join(u'、');
}

}  // namespace nupera
