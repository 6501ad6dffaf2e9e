#include "shell/message_box.h"

namespace nupera::ui {

// Placeholder until the message window is built.
int gfnMsgBox(const QString&, int, const QString&)
{
    return 1;
}

}  // namespace nupera::ui
