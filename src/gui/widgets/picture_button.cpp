/*
 * Paints a push button from its word alone and makes Enter act like a click. Painting reads the
 * pressed, enabled and focus states from the base class, which also handles Space and the mouse.
 */
#include "gui/widgets/picture_button.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace nupera::ui {

PictureButton::PictureButton(const QString& word, QWidget* parent) : QAbstractButton(parent), m_word(word)
{
    // text() stays empty, so assistive tools would otherwise find no name.
    setAccessibleName(word);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PictureButton::sizeHint() const { return QSize(81, 25); }

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), isDown() ? picture_color::kPressedFace : picture_color::kFace);

    QFont lettering = font();
    lettering.setBold(true);
    // The word fills most of the face's height, and shrinks to fit a narrow face.
    int pixelSize = std::max(9, height() * 11 / 20);
    lettering.setPixelSize(pixelSize);
    // A face 25 high starts at 25 * 11 / 20 = 13 pixels. Shrinking stops at 9, even if the word is
    // still too wide.
    while (pixelSize > 9 && QFontMetrics(lettering).horizontalAdvance(m_word) > width() - 8)
        lettering.setPixelSize(--pixelSize);
    painter.setFont(lettering);
    painter.setPen(isEnabled() ? picture_color::kLettering : picture_color::kDisabledLettering);
    painter.drawText(rect(), Qt::AlignCenter, m_word);

    if (hasFocus()) {
        painter.setPen(QPen(picture_color::kLettering, 1, Qt::DotLine));
        // drawRect's outline reaches one pixel past the width and height, so -4 leaves the same 3
        // pixel gap as the other sides.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shows the pressed face briefly before the click is sent.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace nupera::ui
