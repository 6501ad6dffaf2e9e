#pragma once

// A button whose face is a picture of its word: yellow lettering on a blue
// face, a dark teal face while it is pressed. The word is drawn, not shown
// as the button's text, so the button's text() stays empty.

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace nupera::ui {

namespace picture_color {
inline const QColor kFace{0, 0, 160};
inline const QColor kPressedFace{0, 96, 96};
inline const QColor kLettering{255, 255, 0};
inline const QColor kDisabledLettering{160, 160, 160};
}  // namespace picture_color

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(const QString& word, QWidget* parent = nullptr);

    // The word the face picture shows.
    QString word() const { return m_word; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter and Return press the button that has the focus, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_word;
};

}  // namespace nupera::ui
