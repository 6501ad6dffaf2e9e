#include "base/workbook_file.h"

#include "base/error.h"

#include <QFile>
#include <QFileInfo>

namespace nupera {

WorkbookFile readWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(ErrorCode::WorkbookNotFound, QStringLiteral("ファイル「%1」が見つかりません。").arg(path));
    if (!info.isFile())
        throw Error(ErrorCode::WorkbookUnreadable,
                    QStringLiteral("「%1」はファイルではないため読み込めません。").arg(path));
    checkSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrorCode::WorkbookUnreadable,
                    QStringLiteral("ファイル「%1」を読み込めません（%2）。ファイルの権限や、"
                                   "他のプログラムが使っていないかを確かめて下さい。")
                        .arg(path, file.errorString()));
    // Taken before the bytes: whatever changes the file from now on shows at the save.
    const std::optional<FileIdentity> identity = identityOfDescriptor(file.handle());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(ErrorCode::WorkbookUnreadable,
                    QStringLiteral("ファイル「%1」を最後まで読み込めません（%2）。").arg(path, file.errorString()));
    checkSize(bytes.size());
    return WorkbookFile{std::move(bytes), identity};
}

}  // namespace nupera
