/*
 * Creates the column controls as children of the main window, joins the options to their handlers,
 * and shows, hides or resets the controls in groups. The choices live in the widgets alone, and
 * the run command reads them from there. Option2 and Option3 each bring up the box and bar of one
 * output column; Option1 and Option4 put them away again. gfnShowSettings brings back only what
 * does not depend on an option, and c_n_gamen_cls returns to the starting choices.
 */
#include "gui/settings/column_settings_panel.h"

#include "gui/settings/settings_controls.h"

namespace nupera::ui {

ColumnSettingsPanel::ColumnSettingsPanel(QWidget& mainWindow)
{
    createAddressGroup(mainWindow);
    createFrames(mainWindow);
    createOutputGroup(mainWindow);
    createPostalGroup(mainWindow);
    // The first option of every frame starts selected; the handlers are not
    // run for it, the panel is hidden anyway.
    Option1->setChecked(true);
    Option4->setChecked(true);
    Option5->setChecked(true);
    Option7->setChecked(true);
    connectHandlers();
    // A child never hidden explicitly would appear together with the main window.
    hideAll();
}

void ColumnSettingsPanel::createAddressGroup(QWidget& mainWindow)
{
    Label3 =
        makeLabel(mainWindow, QStringLiteral("Label3"), QStringLiteral("対象住所（変換前）の"), {0, 3720, 2205, 255});
    Label5 =
        makeLabel(mainWindow, QStringLiteral("Label5"), QStringLiteral("列を設定して下さい"), {0, 3960, 2205, 255});
    // The box must exist before its bar, which holds a reference to it. The bar is set to 1 before
    // the two are coupled, so the box starts empty.
    Text1 = makeColumnBox(mainWindow, QStringLiteral("Text1"), kAddressBoxColor, {480, 4200, 495, 375});
    HScroll1 = makeColumnScrollBar(mainWindow, QStringLiteral("HScroll1"), *Text1, {240, 4560, 855, 255});
}

void ColumnSettingsPanel::createOutputGroup(QWidget& mainWindow)
{
    Label4 = makeLabel(mainWindow, QStringLiteral("Label4"), QStringLiteral("変換後住所を書き込む"),
                       {6840, 3720, 1995, 255});
    Label6 =
        makeLabel(mainWindow, QStringLiteral("Label6"), QStringLiteral("列を設定して下さい"), {6840, 3960, 1995, 255});
    Text2 = makeColumnBox(mainWindow, QStringLiteral("Text2"), kOutputBoxColor, {7320, 4200, 495, 375});
    HScroll2 = makeColumnScrollBar(mainWindow, QStringLiteral("HScroll2"), *Text2, {7200, 4560, 855, 255});
}

void ColumnSettingsPanel::createPostalGroup(QWidget& mainWindow)
{
    Label7 =
        makeLabel(mainWindow, QStringLiteral("Label7"), QStringLiteral("郵便番号を書き込む"), {6960, 4920, 1995, 255});
    Label8 =
        makeLabel(mainWindow, QStringLiteral("Label8"), QStringLiteral("列を設定して下さい"), {6960, 5115, 1995, 255});
    Text3 = makeColumnBox(mainWindow, QStringLiteral("Text3"), kOutputBoxColor, {7320, 5280, 495, 375});
    HScroll3 = makeColumnScrollBar(mainWindow, QStringLiteral("HScroll3"), *Text3, {7200, 5640, 855, 255});
}

// Each option is a child of its frame, and Qt makes radio buttons of one parent exclude each
// other: selecting Option2 clears Option1 but leaves Option3 alone. Option positions count from
// the frame's corner, so Option1 at 240, 240 in Frame1 at 1680, 3720 stands at 1920, 3960 in the
// window.
void ColumnSettingsPanel::createFrames(QWidget& mainWindow)
{
    Frame1 = makeFrame(mainWindow, QStringLiteral("Frame1"), QStringLiteral("変換後住所（設定する位置）"),
                       {1680, 3720, 2415, 1095});
    Option1 = makeOption(*Frame1, QStringLiteral("Option1"), QStringLiteral("同じセルに書き換え"), kUpperOption);
    Option2 = makeOption(*Frame1, QStringLiteral("Option2"), QStringLiteral("別の列に書き込む"), kLowerOption);

    Frame2 = makeFrame(mainWindow, QStringLiteral("Frame2"), QStringLiteral("郵便番号"), {1680, 4920, 2415, 1095});
    Option3 = makeOption(*Frame2, QStringLiteral("Option3"), QStringLiteral("別の列に書き込む"), kUpperOption);
    Option4 = makeOption(*Frame2, QStringLiteral("Option4"), QStringLiteral("書き込まない"), kLowerOption);

    Frame3 = makeFrame(mainWindow, QStringLiteral("Frame3"), QStringLiteral("変換後住所（県設定）"),
                       {4200, 3720, 2415, 1095});
    Option5 = makeOption(*Frame3, QStringLiteral("Option5"), QStringLiteral("都道府県名を設定する"), kUpperOption);
    Option6 = makeOption(*Frame3, QStringLiteral("Option6"), QStringLiteral("都道府県名設定なし"), kLowerOption);

    Frame4 = makeFrame(mainWindow, QStringLiteral("Frame4"), QStringLiteral("郵便番号(ハイフォン)"),
                       {4200, 4920, 2415, 1095});
    Option7 = makeOption(*Frame4, QStringLiteral("Option7"), QStringLiteral("ハイフォン付き"), kUpperOption);
    Option8 = makeOption(*Frame4, QStringLiteral("Option8"), QStringLiteral("ハイフォン無し"), kLowerOption);
}

void ColumnSettingsPanel::connectHandlers()
{
    // Selecting Option2 emits toggled twice, false from Option1 and true from Option2; the test
    // lets only the newly selected one act. Clicking an option that is already selected emits
    // nothing, so a column typed in meanwhile stays.
    const auto whenSelected = [](QRadioButton* option, auto handler) {
        QObject::connect(option, &QRadioButton::toggled, option, [handler](bool selected) {
            if (selected)
                handler();
        });
    };
    whenSelected(Option1, [this] { Option1_Click(); });
    whenSelected(Option2, [this] { Option2_Click(); });
    whenSelected(Option3, [this] { Option3_Click(); });
    whenSelected(Option4, [this] { Option4_Click(); });
}

// Text2 and HScroll2 keep their values while hidden; Option2_Click resets them when they return.
void ColumnSettingsPanel::Option1_Click()
{
    Label4->hide();
    Label6->hide();
    Text2->hide();
    HScroll2->hide();
}

void ColumnSettingsPanel::Option2_Click()
{
    Label4->show();
    Label6->show();
    Text2->show();
    // The bar goes first: moving it from 5 to 1 writes "1" into Text2, and the clear then empties
    // the box. In the other order the "1" would remain.
    HScroll2->setValue(1);
    Text2->clear();
    HScroll2->show();
}

void ColumnSettingsPanel::Option3_Click()
{
    Frame4->show();
    Option7->show();
    Option8->show();
    Label7->show();
    Label8->show();
    Text3->show();
    HScroll3->setValue(1);
    Text3->clear();
    HScroll3->show();
}

void ColumnSettingsPanel::Option4_Click()
{
    Frame4->hide();
    Option7->hide();
    Option8->hide();
    Label7->hide();
    Label8->hide();
    Text3->hide();
    HScroll3->hide();
    // Bar before box, as in Option2_Click, so that no column number is left in Text3.
    HScroll3->setValue(1);
    Text3->clear();
}

// If Option2 or Option3 was selected, the setChecked calls run Option1_Click or Option4_Click,
// which hide the output controls. If not, no handler runs, so the boxes and bars are reset here as
// well.
void ColumnSettingsPanel::c_n_gamen_cls()
{
    Option1->setChecked(true);
    Option4->setChecked(true);
    Option5->setChecked(true);
    Text1->clear();
    HScroll2->setValue(1);
    Text2->clear();
    HScroll3->setValue(1);
    Text3->clear();
}

// Frame4 and the two output groups are left out, since they appear when Option2 or Option3 becomes
// selected. The options are listed beside their frames because hideAll hid them one by one, and
// showing a frame does not bring back such children.
void ColumnSettingsPanel::gfnShowSettings()
{
    for (QWidget* control : std::initializer_list<QWidget*>{Label3, Label5, Text1, HScroll1, Frame1, Option1, Option2,
                                                            Frame3, Option5, Option6, Frame2, Option3, Option4})
        control->show();
}

void ColumnSettingsPanel::hideAll()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label3,  Label5,  Text1,  HScroll1, Frame1,  Option1, Option2, Frame3,
                                         Option5, Option6, Frame2, Option3,  Option4, Frame4,  Option7, Option8,
                                         Label4,  Label6,  Text2,  HScroll2, Label7,  Label8,  Text3,   HScroll3})
        control->hide();
}

}  // namespace nupera::ui
