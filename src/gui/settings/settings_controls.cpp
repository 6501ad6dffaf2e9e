#include "gui/settings/settings_controls.h"

#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"

namespace nupera::ui {
namespace {

constexpr int kFirstColumn = 1;
constexpr int kLastColumn = 255;

// Blue captions on the window's colour.
void paintCaption(QWidget& widget, bool fillBackground)
{
    QPalette colors = widget.palette();
    // Options fill with the button colour; it is the window's colour here too.
    colors.setColor(QPalette::Window, kPanelBackground);
    colors.setColor(QPalette::Button, kPanelBackground);
    colors.setColor(QPalette::WindowText, kCaptionBlue);
    colors.setColor(QPalette::ButtonText, kCaptionBlue);
    widget.setPalette(colors);
    widget.setAutoFillBackground(fillBackground);
}

}  // namespace

QLabel* makeLabel(QWidget& parent, const QString& name, const QString& caption, TwipsRect where)
{
    auto* label = new QLabel(caption, &parent);
    label->setObjectName(name);
    paintCaption(*label, false);
    // Captions stand at the top of their box, clear of the box a label runs into below.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeAt(*label, where);
    return label;
}

QLineEdit* makeColumnBox(QWidget& parent, const QString& name, const QColor& color, TwipsRect where)
{
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    setBoxColor(*box, color);
    placeAt(*box, where);
    return box;
}

QScrollBar* makeColumnScrollBar(QWidget& parent, const QString& name, QLineEdit& box, TwipsRect where)
{
    auto* bar = new QScrollBar(Qt::Horizontal, &parent);
    bar->setObjectName(name);
    bar->setRange(kFirstColumn, kLastColumn);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(kFirstColumn);
    // Without tracking a drag reports its position once, when the thumb is let go.
    bar->setTracking(false);
    QObject::connect(bar, &QScrollBar::valueChanged, &box,
                     [&box](int position) { box.setText(QString::number(position)); });
    placeAt(*bar, where);
    return bar;
}

QGroupBox* makeFrame(QWidget& parent, const QString& name, const QString& caption, TwipsRect where)
{
    auto* frame = new QGroupBox(caption, &parent);
    frame->setObjectName(name);
    paintCaption(*frame, true);
    placeAt(*frame, where);
    return frame;
}

QRadioButton* makeOption(QGroupBox& frame, const QString& name, const QString& caption, TwipsRect where)
{
    auto* option = new QRadioButton(caption, &frame);
    option->setObjectName(name);
    paintCaption(*option, true);
    placeAt(*option, where);
    return option;
}

}  // namespace nupera::ui
