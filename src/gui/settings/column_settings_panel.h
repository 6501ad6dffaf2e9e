#pragma once

// The column settings panel of the main window: the address column, the
// converted-address column and the postal-code column with their scroll
// bars, and the four option frames. The controls are children of the main
// window; this class creates them, couples them and checks them.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

namespace nupera::ui {

class ColumnSettingsPanel {
public:
    explicit ColumnSettingsPanel(QWidget& mainWindow);

    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text2 = nullptr;
    QScrollBar* HScroll2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Text3 = nullptr;
    QScrollBar* HScroll3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option8 = nullptr;

    void c_n_gamen_cls();
    void gfnShowSettings();
    // Every control of the panel hidden, in the sheet view reset's order.
    void hideAll();

    // Each shows its message, corrects its box and returns true on failure.
    bool 対象住所列チェック(int sheetColumnCount);
    bool 変換後住所列チェック();
    bool 郵便番号列チェック();

    // Run when the option becomes selected.
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();

private:
    void createAddressGroup(QWidget& mainWindow);
    void createOutputGroup(QWidget& mainWindow);
    void createPostalGroup(QWidget& mainWindow);
    void createFrames(QWidget& mainWindow);
    void connectHandlers();
};

}  // namespace nupera::ui
