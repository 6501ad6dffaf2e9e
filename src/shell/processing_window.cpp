#include "shell/processing_window.h"

namespace nupera::ui {

// Placeholder until the window gets its design.
ProcessingWindow::ProcessingWindow()
{
    setObjectName(QStringLiteral("処理中画面"));
    Label1 = new QLabel(QStringLiteral("  処理中です。"), this);
    Label2 = new QLabel(QStringLiteral("  暫くお待ちください。"), this);
    Text1 = new QLineEdit(this);
}

}  // namespace nupera::ui
