/*
 * Splits comma-separated text into records with a one-pass state machine, and loads source files
 * as decoded text. The reader checks the size before it reads, so an oversized file is refused
 * without being loaded into memory.
 */
#include "refdb_build/csv_text.h"

#include "base/error.h"
#include "refdb_build/text_decoding.h"

#include <QFile>
#include <QFileInfo>

namespace nupera::refdb_build {

std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool lineHasContent = false;
    auto endRecord = [&] {
        // A blank line, or one holding only a carriage return, gives no record. A line of just ""
        // has content and gives one empty field.
        if (lineHasContent) {
            fields.append(field);
            records.push_back(fields);
        }
        fields.clear();
        field.clear();
        lineHasContent = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Looks one character ahead to tell a doubled quote from a closing one: "a""b",c gives
            // the fields a"b and c.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            lineHasContent = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            lineHasContent = true;
        } else if (c == u'\n') {
            endRecord();
        } else if (c != u'\r') {
            field.append(c);
            lineHasContent = true;
        }
    }
    // The last line may end without a line break, so its record is closed here; after a final line
    // break this adds nothing.
    endRecord();
    return records;
}

QString readSourceFile(const QString& path)
{
    // Japan Post's whole country is about 18 MB; anything far larger is no source of ours.
    constexpr qint64 kMaxSourceBytes = 256LL * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrorCode::DatabaseNotFound, QStringLiteral("%1 を読めません。").arg(path));
    if (file.size() > kMaxSourceBytes)
        throw Error(ErrorCode::DatabaseDamaged, QStringLiteral("%1 は大きすぎます。").arg(path));
    return decodeJapanPostText(file.readAll(), QFileInfo(path).fileName());
}

}  // namespace nupera::refdb_build
