/*
 * Opens a workbook for reading and records which file it was, so that a later save can compare.
 * The caller's checkSize sees the size at each stage and can stop the read by throwing;
 * readWorkbookFile builds on openWorkbookFile and adds the contents.
 */
#include "base/workbook_file.h"

#include "base/error.h"

#include <QFileInfo>

namespace nupera {

OpenWorkbookFile openWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(ErrorCode::WorkbookNotFound, QStringLiteral("ファイル「%1」が見つかりません。").arg(path));
    if (!info.isFile())
        throw Error(ErrorCode::WorkbookUnreadable,
                    QStringLiteral("「%1」はファイルではないため読み込めません。").arg(path));
    // Asked before the open, so a size refused here costs no read.
    checkSize(info.size());
    OpenWorkbookFile opened;
    opened.file = std::make_unique<QFile>(path);
    if (!opened.file->open(QIODevice::ReadOnly))
        throw Error(ErrorCode::WorkbookUnreadable,
                    QStringLiteral("ファイル「%1」を読み込めません（%2）。ファイルの権限や、"
                                   "他のプログラムが使っていないかを確かめて下さい。")
                        .arg(path, opened.file->errorString()));
    // Taken before any byte is read: whatever changes the file from now on shows at the save.
    opened.identity = identityOfDescriptor(opened.descriptor());
    opened.size = opened.identity ? static_cast<qint64>(opened.identity->size) : opened.file->size();
    // The path may have been given another file since the first check; this size belongs to the
    // opened one.
    checkSize(opened.size);
    return opened;
}

WorkbookFile readWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize)
{
    OpenWorkbookFile opened = openWorkbookFile(path, checkSize);
    QByteArray bytes = opened.file->readAll();
    // readAll returns what it got even after an error, so a partial read shows only here.
    if (opened.file->error() != QFileDevice::NoError)
        throw Error(
            ErrorCode::WorkbookUnreadable,
            QStringLiteral("ファイル「%1」を最後まで読み込めません（%2）。").arg(path, opened.file->errorString()));
    // The file may have grown while it was read.
    checkSize(bytes.size());
    return WorkbookFile{std::move(bytes), opened.identity};
}

}  // namespace nupera
