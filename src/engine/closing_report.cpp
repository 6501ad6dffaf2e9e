/*
 * Puts together the closing message from the run's counts. The number of target rows is stated
 * even when it is 0, while the other counts get a line only above 0. The text says that the
 * workbook was saved, so it fits only after a successful save.
 */
#include "engine/closing_report.h"

#include "base/program_title.h"

namespace nupera {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// A count of 3 gives the label, "3 行" and a line break.
QString countLine(const QString& label, int count)
{
    return label + QString::number(count) + QStringLiteral(" 行") + kLineBreak;
}

}  // namespace

QString closingReport(const 変換統計& s)
{
    const QString asterisks(28, QChar(u'*'));
    QString report = QStringLiteral("対象行として: ") + QString::number(s.targetRows) + QStringLiteral(" 行") +
                     kLineBreak + kLineBreak;
    if (s.mergerCorrectedRows > 0)
        report += countLine(QStringLiteral("市町村合併のため基の住所を修正した行: "), s.mergerCorrectedRows);
    if (s.notationAlignedRows > 0)
        report += countLine(QStringLiteral("空白削除、全角化、異体字変換などで郵政の表記に合わせた行: "),
                            s.notationAlignedRows);
    if (s.unchangedRows > 0)
        report += countLine(QStringLiteral("修正を必要としなかった行: "), s.unchangedRows);
    // Set apart from the counts above by a blank line of its own.
    if (s.unsupportedRows > 0)
        report += kLineBreak + countLine(QStringLiteral("＜") + programTitle() + QStringLiteral("＞では未対応の行: "),
                                         s.unsupportedRows);
    report += kLineBreak + kLineBreak + asterisks + kLineBreak + QStringLiteral("エクセルファイルに保存しました") +
              kLineBreak + asterisks;
    return report;
}

}  // namespace nupera
