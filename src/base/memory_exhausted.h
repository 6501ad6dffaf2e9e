#pragma once

// What the command lines report when memory runs out (std::bad_alloc): a
// numbered failure the user can act on, not a fault of the program.

#include "base/error.h"

namespace nupera {

inline Error memoryExhausted()
{
    return Error(ErrorCode::RunFailedUnexpectedly,
                 QStringLiteral("メモリが足りないため続けられませんでした。ほかのプログラムを閉じるか、"
                                "ブックを小さく分けてから、もう一度実行して下さい。"));
}

}  // namespace nupera
