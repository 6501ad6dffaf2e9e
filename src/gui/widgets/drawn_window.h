#pragma once

// A window shown just before long work on the window thread would stay
// undrawn through the work: a window manager maps a shown window in its own
// time, and the window is drawn only once it is exposed, so one round of
// events leaves a black square, or whatever the screen showed there before.

#include <QWidget>

namespace nupera::ui {

// Returns once the shown window is drawn on the screen, or after a moment
// at most when the window system never exposes it. The user's input that
// comes meanwhile waits for the event loop.
void waitUntilDrawn(QWidget& window);

}  // namespace nupera::ui
