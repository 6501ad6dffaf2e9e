#include "gui/widgets/message_wrap.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace nupera::ui {
namespace {

// Characters that may not begin a line: closing brackets, the marks that
// end a sentence or a clause, small kana, the prolonged sound mark.
const QString kNoLineStart = QStringLiteral(
    "、。，．・：；？！゛゜ヽヾゝゞ々ー‐゠–〜～…‥）〕］｝〉》」』】〙〗〟’”"
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    ",.:;!?)]}>%");
// Characters that may not end a line: opening brackets.
const QString kNoLineEnd = QStringLiteral("（〔［｛〈《「『【〘〖〝‘“([{<");

bool isJapanese(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x9FFF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) || character.isSurrogate();
}

bool isPathSeparator(QChar character) { return character == QLatin1Char('/') || character == QLatin1Char('\\'); }

// The spans [start, end) of the line that are paths: from a separator or a
// drive letter up to a blank, a closing bracket or the end of a sentence.
std::vector<std::pair<int, int>> pathSpans(const QString& line)
{
    static const QRegularExpression path(
        QStringLiteral("(?:[A-Za-z]:)?[\\\\/][^\\s、。」』）)\\]】〕>\"'“”]*"));
    std::vector<std::pair<int, int>> spans;
    auto matches = path.globalMatch(line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        spans.emplace_back(int(match.capturedStart()), int(match.capturedEnd()));
    }
    return spans;
}

// Whether the line may break before position `at` (between at − 1 and at).
class BreakRules {
public:
    explicit BreakRules(const QString& line) : m_line(line), m_paths(pathSpans(line)) {}

    bool mayBreakBefore(int at) const
    {
        const QChar before = m_line.at(at - 1);
        const QChar after = m_line.at(at);
        if (after.isSpace() || after.isLowSurrogate())
            return false;
        if (kNoLineStart.contains(after) || kNoLineEnd.contains(before))
            return false;
        if (insidePath(at))
            return isPathSeparator(before);
        return before.isSpace() || isJapanese(before) || isJapanese(after);
    }

private:
    bool insidePath(int at) const
    {
        for (const auto& [start, end] : m_paths) {
            if (at > start && at < end)
                return true;
        }
        return false;
    }

    const QString& m_line;
    std::vector<std::pair<int, int>> m_paths;
};

class LineFiller {
public:
    LineFiller(const QString& line, const QFont& font, int maxWidth)
        : m_line(line),
          m_metrics(font),
          m_maxWidth(maxWidth)
    {
    }

    QStringList pieces() const
    {
        const BreakRules rules(m_line);
        QStringList pieces;
        int start = 0;
        int lastFit = -1;
        for (int at = 1; at <= m_line.size(); ++at) {
            if (at < m_line.size() && !rules.mayBreakBefore(at))
                continue;
            if (fits(start, at)) {
                lastFit = at;
                continue;
            }
            // The piece since the last break that fitted goes to the next
            // line; a piece wider than a line on its own is cut where it must be.
            const int end = lastFit > start ? lastFit : widestFit(start, at);
            pieces << m_line.mid(start, end - start);
            start = end;
            lastFit = -1;
            at = start;
        }
        if (start < m_line.size())
            pieces << m_line.mid(start);
        return pieces;
    }

private:
    // Blanks at the end of a line take no room there.
    bool fits(int start, int end) const
    {
        int last = end;
        while (last > start && m_line.at(last - 1).isSpace())
            --last;
        return m_metrics.horizontalAdvance(m_line.mid(start, last - start)) <= m_maxWidth;
    }

    int widestFit(int start, int end) const
    {
        int fitting = start + 1;
        for (int at = start + 1; at < end; ++at) {
            if (m_line.at(at).isLowSurrogate())
                continue;
            if (!fits(start, at))
                break;
            fitting = at;
        }
        if (fitting < m_line.size() && m_line.at(fitting).isLowSurrogate())
            ++fitting;
        return fitting;
    }

    const QString& m_line;
    QFontMetrics m_metrics;
    int m_maxWidth;
};

}  // namespace

QString withPlainLineBreaks(const QString& message)
{
    QString plain = message;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain;
}

QString wrapWiderLines(const QString& message, const QFont& font, int maxWidth)
{
    const QFontMetrics metrics(font);
    QStringList lines = message.split(QLatin1Char('\n'));
    bool changed = false;
    for (QString& line : lines) {
        // A CR before the LF belongs to the break, not to the line's width.
        const bool carriageReturn = line.endsWith(QLatin1Char('\r'));
        const QString text = carriageReturn ? line.chopped(1) : line;
        if (metrics.horizontalAdvance(text) <= maxWidth)
            continue;
        line = LineFiller(text, font, maxWidth).pieces().join(QLatin1Char('\n')) +
               (carriageReturn ? QStringLiteral("\r") : QString());
        changed = true;
    }
    return changed ? lines.join(QLatin1Char('\n')) : message;
}

}  // namespace nupera::ui
