#include "refdb/database_password.h"

#include "base/error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace nupera::refdb {

QString defaultSettingsPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/nupera.ini"); }

QByteArray readDatabasePassword(const QString& settingsPath)
{
    if (!QFileInfo(settingsPath).isFile())
        throw Error(ErrorCode::SettingsMissing, QStringLiteral("設定ファイル %1 が見つかりません。").arg(settingsPath));
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw Error(ErrorCode::SettingsMissing, QStringLiteral("設定ファイル %1 を読めません。").arg(settingsPath));
    const QString password = settings.value(QStringLiteral("database/password")).toString();
    static const QRegularExpression kShape(QStringLiteral("^[A-Za-z0-9]{8}$"));
    if (!kShape.match(password).hasMatch())
        throw Error(
            ErrorCode::SettingsMissing,
            QStringLiteral("設定ファイル %1 の [database] に password（英数字 8 文字）が正しく設定されていません。")
                .arg(settingsPath));
    return password.toLatin1();
}

}  // namespace nupera::refdb
