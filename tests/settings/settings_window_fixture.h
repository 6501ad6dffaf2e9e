#pragma once

// A main window in the state a sheet load leaves it in, without going
// through the chooser: the path, the sheet name, グリッド行数, the grid's first
// rows and the settings panel shown. Also answers for message windows that
// are photographed before they are answered.

#include "settings/column_settings_panel.h"
#include "shell/main_window.h"
#include "shell/picture_button.h"
#include "workbook/preview_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <vector>

namespace nupera::test {

struct SheetState {
    QString workbookPath = QStringLiteral("C:/data/住所録.xls");
    QString sheetName = QStringLiteral("住所録");
    int sheetRows = 0;
    int sheetColumns = 0;
    std::vector<QStringList> firstRows;  // at most five
};

inline void showLoadedSheet(ui::c_n_gamen& window, const SheetState& sheet)
{
    window.show();
    window.Text_in_file->setText(sheet.workbookPath);
    window.Combo1->show();
    window.Combo1->setEditText(sheet.sheetName);
    window.グリッド行数 = sheet.sheetRows + 1;
    ui::PreviewGrid& grid = *window.MSFlexGrid1;
    grid.setRows(std::min(sheet.sheetRows, 5) + 1);
    grid.setColumnCount(sheet.sheetColumns + 1);
    for (int row = 0; row < int(sheet.firstRows.size()); ++row) {
        for (int column = 0; column < sheet.firstRows[row].size(); ++column)
            grid.setCellText(row + 1, column + 1, sheet.firstRows[row][column]);
    }
    grid.show();
    window.c_n_gamen_cls();
    window.gfnShowSettings();
    window.事後処理();
}

inline QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(NUPERA_SCREENSHOT_DIR));
    return QStringLiteral(NUPERA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

// Answers message windows in turn, each with its button; a window with a
// screenshot name is saved as a picture first.
class PhotographingAnswerer : public QObject {
public:
    struct Answer {
        int button = 0;
        QString screenshot;
    };

    explicit PhotographingAnswerer(std::initializer_list<Answer> answers) : m_answers(answers)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    const QStringList& texts() const { return m_texts; }
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    void poll()
    {
        QWidget* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Form3") && widget->isVisible())
                window = widget;
        }
        if (!window || window == m_answered || m_answers.empty())
            return;
        // One more tick after it appears, so that it has been laid out and drawn.
        if (window != m_seen) {
            m_seen = window;
            return;
        }
        m_answered = window;
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("Label1")))
            m_texts << label->text();
        if (!answer.screenshot.isEmpty())
            window->grab().save(screenshotPath(answer.screenshot));
        if (auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Command1_%1").arg(answer.button)))
            button->click();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QStringList m_texts;
    QPointer<QWidget> m_seen;
    QPointer<QWidget> m_answered;
};

}  // namespace nupera::test
