// Writes a small reference database for the converter's end-to-end tests.
//   make_test_database OUTPUT PASSWORD CONTENT
// CONTENT holds one item a line, fields separated by tabs:
//   P <prefecture>                 (no P line: 対象都道府県 stays empty)
//   V <variant> <standard>
//   A <住所> <郵便番号> <郵政住所> <合併F>
//   SQL <statement>                (run after the tables are filled)

#include "test_database.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: make_test_database OUTPUT PASSWORD CONTENT\n", stderr);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[3]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fputs("cannot read content\n", stderr);
        return 1;
    }
    nupera::testing::TestDatabaseContent content;
    content.prefecture.reset();
    QStringList statements;
    for (const QString& line : QString::fromUtf8(input.readAll()).split(QChar(u'\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QChar(u'\t'));
        if (fields.at(0) == "P" && fields.size() == 2)
            content.prefecture = fields.at(1);
        else if (fields.at(0) == "V" && fields.size() == 3)
            content.variants.push_back({fields.at(1), fields.at(2)});
        else if (fields.at(0) == "A" && fields.size() == 5)
            content.addresses.push_back({fields.at(1), fields.at(2), fields.at(3), fields.at(4).toInt()});
        else if (fields.at(0) == "SQL" && fields.size() == 2)
            statements.append(fields.at(1));
        else {
            std::fprintf(stderr, "bad line: %s\n", line.toUtf8().constData());
            return 1;
        }
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QByteArray password(argv[2]);
    nupera::testing::writeTestDatabase(output, content, password);
    for (const QString& statement : statements)
        nupera::testing::executeOnTestDatabase(output, statement, password);
    return 0;
}
