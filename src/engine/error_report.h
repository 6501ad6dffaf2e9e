#pragma once

#include "base/error.h"

#include <QString>

namespace nupera {

// How a failed run is shown: the number, an empty line, the description.
inline QString errorReport(const Error& error)
{
    return QStringLiteral("エラーNoは ") + QString::number(error.number()) + QStringLiteral("です。\r\n\r\n") +
           error.description();
}

}  // namespace nupera
