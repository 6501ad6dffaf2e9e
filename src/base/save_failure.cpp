/*
 * Builds the WorkbookSaveFailed errors: saveFailed takes its reason from an errno through
 * systemReason, while saveRefused takes a finished sentence from its caller.
 */
#include "base/save_failure.h"

#include <cerrno>
#include <cstring>

namespace nupera {

QString systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空き容量が足りません");
    case EFBIG:
        return QStringLiteral("ファイルの大きさの上限を超えます");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("ファイルまたはフォルダが見つかりません");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルが使用中です");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case EIO:
        return QStringLiteral("ディスクの読み書きに失敗しました");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    case EISDIR:
        return QStringLiteral("ファイルではなくフォルダです");
    default:
        // An errno without a case, such as EINVAL, lands here; saveFailed still shows the step and
        // the strerror text beside it.
        return QStringLiteral("システムのエラーです");
    }
}

Error saveFailed(const QString& path, const char* step, int error)
{
    // One arg call fills all four places, so a path that itself contains "%2" is not substituted
    // again.
    return Error(
        ErrorCode::WorkbookSaveFailed,
        QStringLiteral("ファイル「%1」を保存できませんでした。%2（%3: %4）。元のファイルは変更されていません。")
            .arg(path, systemReason(error), QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(error))));
}

Error saveRefused(const QString& path, const QString& reason)
{
    // The closing sentence follows %2 directly, so the reason must bring its own full stop.
    return Error(
        ErrorCode::WorkbookSaveFailed,
        QStringLiteral("ファイル「%1」を保存できませんでした。%2元のファイルは変更されていません。").arg(path, reason));
}

}  // namespace nupera
