/*
 * Reads the settings file whole, picks the password out of its bytes and lets only a value of the
 * right shape through. The search works on views into the one buffer, so the result is the sole
 * copy it makes. The buffer is wiped before the value is judged, and a rejected value is wiped
 * before the error is thrown.
 */
#include "refdb/database_password.h"

#include "base/error.h"
#include "refdb/secret_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace nupera::refdb {
namespace {

constexpr qsizetype kLargestSettingsFile = 64 * 1024;
constexpr qsizetype kPasswordLength = 8;

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The value of password= in [database], read straight from the file's bytes:
// a settings parser would leave copies of the whole file in memory that
// nobody wipes. Empty when there is none.
QByteArray passwordIn(const QByteArray& contents)
{
    bool inDatabaseSection = false;
    // Notepad begins a file saved as UTF-8 with a byte-order mark.
    qsizetype lineStart = contents.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (lineStart < contents.size()) {
        qsizetype lineEnd = contents.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = contents.size();
        const QByteArrayView line = QByteArrayView(contents).sliced(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;
        if (line.startsWith('[')) {
            inDatabaseSection = line == QByteArrayView("[database]");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // The first password= in the section decides, even when its value is empty; section and
        // key are matched with their case.
        if (!inDatabaseSection || equals < 0 || line.first(equals).trimmed() != QByteArrayView("password"))
            continue;
        QByteArrayView value = line.sliced(equals + 1).trimmed();
        // A surrounding pair of quotes is dropped: "abcd1234" is 10 bytes with them and 8 without.
        // The size test keeps a lone quote, which is both front and back, from being cut to length
        // -1.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.sliced(1, value.size() - 2);
        return value.toByteArray();
    }
    return QByteArray();
}

bool hasPasswordShape(const QByteArray& password)
{
    if (password.size() != kPasswordLength)
        return false;
    for (const char c : password) {
        if (!isLetterOrDigit(c))
            return false;
    }
    return true;
}

}  // namespace

QString defaultSettingsPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/nupera.ini"); }

QByteArray readDatabasePassword(const QString& settingsPath)
{
    keepSecretsOutOfCoreDumps();
    if (!QFileInfo(settingsPath).isFile())
        throw Error(ErrorCode::SettingsMissing, QStringLiteral("設定ファイル %1 が見つかりません。").arg(settingsPath));
    QFile file(settingsPath);
    // Unbuffered, so that QFile keeps no buffered copy that wipeSecret could not reach.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() > kLargestSettingsFile)
        throw Error(ErrorCode::SettingsMissing, QStringLiteral("設定ファイル %1 を読めません。").arg(settingsPath));
    QByteArray contents = file.readAll();
    QByteArray password = passwordIn(contents);
    // passwordIn returned a deep copy, so contents is still the only holder of its bytes and they
    // are really overwritten.
    wipeSecret(contents);
    if (!hasPasswordShape(password)) {
        wipeSecret(password);
        throw Error(
            ErrorCode::SettingsMissing,
            QStringLiteral("設定ファイル %1 の [database] に password（英数字 8 文字）が正しく設定されていません。")
                .arg(settingsPath));
    }
    return password;
}

}  // namespace nupera::refdb
