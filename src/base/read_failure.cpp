/*
 * Turns an errno value into a Japanese reason and builds the error for an unreadable workbook
 * around it, grouping codes that call for the same explanation.
 */
#include "base/read_failure.h"

#include <cerrno>

namespace nupera {

QString readReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("読む権限がありません");
    case EIO:
        return QStringLiteral("ディスクの読み込みに失敗しました");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルが使用中です");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("ファイルまたはフォルダが見つかりません");
    case ELOOP:
        return QStringLiteral("シンボリックリンクをたどりきれません");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    case EISDIR:
        return QStringLiteral("ファイルではなくフォルダです");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
        return QStringLiteral("メモリが足りません");
    // Also takes 0, which openRegularFile passes when QFile refuses the descriptor and no errno is
    // at hand.
    default:
        return QStringLiteral("システムのエラーです");
    }
}

Error readFailed(const QString& path, int error, const QString& systemWords)
{
    // The three texts go into one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    return Error(ErrorCode::WorkbookUnreadable,
                 QStringLiteral("ファイル「%1」を読み込めません。%2（%3）。ファイルの権限や、"
                                "他のプログラムが使っていないかを確かめて下さい。")
                     .arg(path, readReason(error), systemWords));
}

}  // namespace nupera
