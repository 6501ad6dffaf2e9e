#include "engine/normalization.h"

#include "engine/variant_map.h"

#include <algorithm>

namespace nupera {
namespace {

bool isBlank(QChar c)
{
    switch (c.unicode()) {
    case 0x0020:
    case 0x3000:
    case 0x0009:
    case 0x000A:
    case 0x000D:
        return true;
    default:
        return false;
    }
}

// Full-width counterparts of U+FF61 … U+FF9D, in code order.
constexpr char16_t kWideKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // FF61 … FF68
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // FF69 … FF70
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // FF71 … FF78
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // FF79 … FF80
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // FF81 … FF88
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // FF89 … FF90
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // FF91 … FF98
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3,                          // FF99 … FF9D
};

constexpr char16_t kWideQuote = 0xFF02;
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;
// A mark with nothing to join stays a mark of its own, in the spacing form:
// the combining form would silently attach to whatever character precedes it.
constexpr char16_t kWideVoicedMark = 0x309B;
constexpr char16_t kWideSemiVoicedMark = 0x309C;

// The precomposed letter of a full-width katakana with ゛, or 0 if there is none.
char16_t withVoicedMark(char16_t kana)
{
    if ((kana >= 0x30AB && kana <= 0x30C1 && (kana - 0x30AB) % 2 == 0) ||  // カ … チ
        kana == 0x30C4 || kana == 0x30C6 || kana == 0x30C8 ||              // ツ テ ト
        (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0))    // ハ … ホ
        return kana + 1;
    switch (kana) {
    case 0x30A6:
        return 0x30F4;  // ヴ
    case 0x30EF:
        return 0x30F7;  // ヷ
    case 0x30F2:
        return 0x30FA;  // ヺ
    default:
        return 0;
    }
}

// The precomposed letter of a full-width katakana with ゜, or 0 if there is none.
char16_t withSemiVoicedMark(char16_t kana)
{
    if (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0)  // ハ … ホ
        return kana + 2;
    return 0;
}

bool isHalfWidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9D; }

void cutPrefecturePrefix(QString& text)
{
    if (text.size() > 2 && text.startsWith(kTargetPrefecture)) {
        text.remove(0, kTargetPrefecture.size());
        text.truncate(kRestSourceLimit);
    }
}

// The wide conversion; the double quotes (which would become U+FF02) and
// U+FF02 itself are left out on the way.
// No character widens into more than one, so the result is written straight
// into a buffer of the input's length and cut to what was written.
void widenInto(const QString& text, QString& result)
{
    const qsizetype length = text.size();
    result.resize(length);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = in[i];
        if (c == u'"' || c == kWideQuote) {
            continue;
        } else if (c >= 0x0021 && c <= 0x007E) {
            *out++ = char16_t(c + 0xFEE0);
        } else if (isHalfWidthKana(c)) {
            const char16_t wide = kWideKana[c - 0xFF61];
            const char16_t next = i + 1 < length ? in[i + 1] : 0;
            char16_t joined = 0;
            if (next == kHalfVoicedMark)
                joined = withVoicedMark(wide);
            else if (next == kHalfSemiVoicedMark)
                joined = withSemiVoicedMark(wide);
            if (joined != 0) {
                *out++ = joined;
                ++i;
            } else {
                *out++ = wide;
            }
        } else if (c == kHalfVoicedMark) {
            *out++ = kWideVoicedMark;
        } else if (c == kHalfSemiVoicedMark) {
            *out++ = kWideSemiVoicedMark;
        } else {
            *out++ = c;
        }
    }
    result.truncate(out - reinterpret_cast<const char16_t*>(result.constData()));
}

}  // namespace

QString gfnRemoveBlanks(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isBlank))
        return text;
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (QChar c : text) {
        if (!isBlank(c))
            *out++ = c;
    }
    result.truncate(out - result.constData());
    return result;
}

QString gfnReplaceByTable(const QString& text, const VariantTable& pairs) { return VariantMap(pairs).apply(text); }

QString addressRestSource(const QString& cellText)
{
    QString restSource;
    addressRestSourceInto(cellText, restSource);
    return restSource;
}

void addressRestSourceInto(const QString& cellText, QString& restSource)
{
    widenInto(gfnRemoveBlanks(cellText), restSource);
    cutPrefecturePrefix(restSource);
}

bool correctedAddressCutShort(const QString& cellText, QStringView restSource, qsizetype matchedLength)
{
    if (restSource.size() - matchedLength > kRestSourceLimit)
        return true;
    if (restSource.size() < kRestSourceLimit)
        return false;
    QString whole;
    widenInto(gfnRemoveBlanks(cellText), whole);
    return whole.size() > 2 && whole.startsWith(kTargetPrefecture) &&
           whole.size() - kTargetPrefecture.size() > kRestSourceLimit;
}

NormalizedAddress normalizeAddress(const QString& cellText, const VariantMap& variants)
{
    NormalizedAddress result;
    result.restSource = addressRestSource(cellText);
    result.key = variants.apply(result.restSource);
    return result;
}

NormalizedAddress normalizeAddress(const QString& cellText, const VariantTable& variants)
{
    return normalizeAddress(cellText, VariantMap(variants));
}

}  // namespace nupera
