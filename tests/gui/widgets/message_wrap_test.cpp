// Breaking a message's long lines: the rules of Japanese line breaking, Latin
// words and path segments kept whole, and the line breaks the caller wrote.

#include "gui/widgets/message_wrap.h"
#include "gui/widgets/window_style.h"

#include <QFontMetrics>
#include <QtTest>

using namespace nupera::ui;

namespace {

// Two character sets of Japanese line breaking, checked against each line a case produces, so a
// wrong break is caught even where an expected list was written wrongly.
const QString kNoLineStart = QStringLiteral("、。，．）」』】〕ー");
const QString kNoLineEnd = QStringLiteral("（「『【〔");

}  // namespace

// Compares exact strings, since the wrapped text carries its line breaks as characters and needs
// no window to be checked.
class MessageWrapTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the text, a sample whose measured width becomes the line width, and the
    // pieces expected. The pieces joined give the text again: wrapping only adds breaks and drops
    // no character, not even a blank.
    void longLine_brokenByTheRules_data()
    {
        QTest::addColumn<QString>("line");
        // The line is as wide as this text.
        QTest::addColumn<QString>("widthOf");
        QTest::addColumn<QStringList>("expected");
        // Ten characters fit and the eleventh is 。, so the break moves back by one and こ goes down
        // with it.
        QTest::newRow("。 never starts a line")
            << QStringLiteral("あいうえおかきくけこ。さしすせそ") << QStringLiteral("あいうえおかきくけこ")
            << QStringList{QStringLiteral("あいうえおかきくけ"), QStringLiteral("こ。さしすせそ")};
        QTest::newRow("」 never starts a line")
            << QStringLiteral("あいうえおかきく「けこ」さしすせ") << QStringLiteral("あいうえおかきく「けこ")
            << QStringList{QStringLiteral("あいうえおかきく「け"), QStringLiteral("こ」さしすせ")};
        // The width ends just after 「, which would then close the line, so 「 moves down although
        // it fits.
        QTest::newRow("「 never ends a line")
            << QStringLiteral("あいうえおかきくけ「こさ」しすせそ") << QStringLiteral("あいうえおかきくけ「")
            << QStringList{QStringLiteral("あいうえおかきくけ"), QStringLiteral("「こさ」しすせそ")};
        // Only "Sap" would fit. The break goes back to the start of the word, and the hyphen is no
        // place to break either.
        QTest::newRow("a Latin word stays whole")
            << QStringLiteral("あいうえおかきくけSapporo-shiです") << QStringLiteral("あいうえおかきくけSap")
            << QStringList{QStringLiteral("あいうえおかきくけ"), QStringLiteral("Sapporo-shiです")};
        // The blank stays at the end of the upper line, so the next one starts with a letter.
        QTest::newRow("after a blank")
            << QStringLiteral("Error number seventy five") << QStringLiteral("Error number sev")
            << QStringList{QStringLiteral("Error number "), QStringLiteral("seventy five")};
        // Between 所 and 録 a break would be allowed in plain text. Inside a path the segment is
        // kept whole, so the line ends at the last separator that fits.
        QTest::newRow("a path breaks after a separator")
            << QStringLiteral("ファイル「/home/user/住所録/abc.xls」は") << QStringLiteral("ファイル「/home/user/住所")
            << QStringList{QStringLiteral("ファイル「/home/user/"), QStringLiteral("住所録/abc.xls」は")};
        QTest::newRow("a Windows path too")
            << QStringLiteral("ファイル C:\\データ\\顧客住所録.xls です") << QStringLiteral("ファイル C:\\データ\\顧客")
            << QStringList{QStringLiteral("ファイル C:\\データ\\"), QStringLiteral("顧客住所録.xls です")};
        // There is no earlier place to break, so the word is cut at the width: 120 characters give
        // 50, 50 and 20.
        QTest::newRow("a word wider than the line is cut")
            << QString(120, QLatin1Char('x')) << QString(50, QLatin1Char('x'))
            << QStringList{QString(50, QLatin1Char('x')), QString(50, QLatin1Char('x')),
                           QString(20, QLatin1Char('x'))};
        QTest::newRow("a line that fits")
            << QStringLiteral("短い行です。") << QStringLiteral("短い行です。") << QStringList{QStringLiteral("短い行です。")};
    }

    void longLine_brokenByTheRules()
    {
        QFETCH(QString, line);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, expected);
        const QFont font = programFont();
        // Measured with the same font as the wrapping, so the cases do not depend on the pixel
        // widths of the installed font.
        const int width = QFontMetrics(font).horizontalAdvance(widthOf);
        const QStringList lines = wrapWiderLines(line, font, width).split(QLatin1Char('\n'));
        QCOMPARE(lines, expected);
        for (const QString& shown : lines) {
            QVERIFY2(!kNoLineStart.contains(shown.front()), qPrintable(shown));
            // Trimmed because a line may end in a blank, as "Error number " does; the character
            // before the blank is the one that counts.
            QVERIFY2(!kNoLineEnd.contains(shown.trimmed().back()), qPrintable(shown));
        }
    }

    void onlyTheWideLinesAreBroken()
    {
        const QFont font = programFont();
        const QString wide = QStringLiteral("あいうえおかきくけこさしすせそ");
        const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("あいうえお"));
        // Fifteen characters at a width of five give three lines. The added breaks are bare LFs,
        // while the caller's CR LFs and the empty line come through unchanged.
        QCOMPARE(wrapWiderLines(QStringLiteral("あい\r\n\r\n") + wide + QStringLiteral("\r\nうえ"), font, width),
                 QStringLiteral("あい\r\n\r\nあいうえお\nかきくけこ\nさしすせそ\r\nうえ"));
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bare CRs") << QStringLiteral("前の文です。\r\r次の文です") << QStringLiteral("前の文です。\n\n次の文です");
        QTest::newRow("CR LF") << QStringLiteral("前\r\n\r\n後") << QStringLiteral("前\n\n後");
        QTest::newRow("LF") << QStringLiteral("前\n後") << QStringLiteral("前\n後");
        // Only CR followed by LF is one break. In the reverse order each character counts by
        // itself, so two breaks come out.
        QTest::newRow("LF CR") << QStringLiteral("前\n\r後") << QStringLiteral("前\n\n後");
    }

    void lineBreaks()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(withPlainLineBreaks(message), shown);
    }
};

QTEST_MAIN(MessageWrapTest)
#include "message_wrap_test.moc"
