#include "gui/settings/settings_controls.h"

#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"

namespace nupera::ui {
namespace {

constexpr int kFirstColumn = 1;
constexpr int kLastColumn = 255;

void place(QWidget& widget, TwipsPlace where) { placeAt(widget, where.left, where.top, where.width, where.height); }

// Blue captions on the window's colour.
void paintCaption(QWidget& widget, bool fillBackground)
{
    QPalette colours = widget.palette();
    // Options fill with the button colour; it is the window's colour here too.
    colours.setColor(QPalette::Window, kPanelBackground);
    colours.setColor(QPalette::Button, kPanelBackground);
    colours.setColor(QPalette::WindowText, kCaptionBlue);
    colours.setColor(QPalette::ButtonText, kCaptionBlue);
    widget.setPalette(colours);
    widget.setAutoFillBackground(fillBackground);
}

}  // namespace

QLabel* makeLabel(QWidget& parent, const QString& name, const QString& caption, TwipsPlace where)
{
    auto* label = new QLabel(caption, &parent);
    label->setObjectName(name);
    paintCaption(*label, false);
    // Captions stand at the top of their box, clear of the box a label runs into below.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(*label, where);
    return label;
}

QLineEdit* makeColumnBox(QWidget& parent, const QString& name, const QColor& colour, TwipsPlace where)
{
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    setBoxColour(*box, colour);
    place(*box, where);
    return box;
}

QScrollBar* makeColumnScrollBar(QWidget& parent, const QString& name, QLineEdit& box, TwipsPlace where)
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
    place(*bar, where);
    return bar;
}

QGroupBox* makeFrame(QWidget& parent, const QString& name, const QString& caption, TwipsPlace where)
{
    auto* frame = new QGroupBox(caption, &parent);
    frame->setObjectName(name);
    paintCaption(*frame, true);
    place(*frame, where);
    return frame;
}

QRadioButton* makeOption(QGroupBox& frame, const QString& name, const QString& caption, TwipsPlace where)
{
    auto* option = new QRadioButton(caption, &frame);
    option->setObjectName(name);
    paintCaption(*option, true);
    place(*option, where);
    return option;
}

}  // namespace nupera::ui
