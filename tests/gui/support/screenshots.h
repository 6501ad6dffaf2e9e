#pragma once

// Where the window tests leave their pictures, for a person to look at.

#include <QDir>
#include <QString>

namespace nupera::test {

inline QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(NUPERA_SCREENSHOT_DIR));
    return QStringLiteral(NUPERA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

}  // namespace nupera::test
