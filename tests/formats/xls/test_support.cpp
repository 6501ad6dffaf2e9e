/*
 * Locates test workbooks, makes editable copies of them and turns their contents into values a
 * test can compare. The raw path goes from fileBytes to workbookStream, while everyCell flattens
 * an open workbook into lines of text.
 */
#include "test_support.h"

#include "formats/xls/compound_file.h"

#include <QFile>

namespace nupera::xls::test {

QString fixture(const QString& name) { return QStringLiteral(NUPERA_XLS_FIXTURE_DIR "/") + name; }

QString copyOfFixture(const QTemporaryDir& folder, const QString& name)
{
    const QString copy = folder.filePath(name);
    // QFile::copy never overwrites, so a copy left by an earlier call has to go first.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(fixture(name), copy)) << name.toStdString();
    // The copy takes over the fixture's permissions, and a read-only fixture would otherwise give
    // a copy that cannot be edited.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return copy;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QByteArray workbookStream(const QByteArray& file)
{
    CompoundFile compound = CompoundFile::parse(file);
    const CompoundEntry* stream = compound.findRootStream(QStringLiteral("Workbook"));
    return stream ? stream->data : QByteArray();
}

QStringList everyCell(Workbook& workbook)
{
    // Indexed by the numeric value of ValueKind, so the order here must follow that enum.
    static const char* const kKinds[] = {"empty", "text", "number", "boolean", "error"};
    QStringList cells;
    for (const QString& name : workbook.worksheetNames()) {
        Worksheet& sheet = workbook.worksheet(name);
        const SheetGrid grid = sheet.readGrid();
        cells << QStringLiteral("%1 %2 x %3").arg(name).arg(grid.rowCount()).arg(grid.columnCount());
        for (int r = 1; r <= grid.rowCount(); ++r)
            for (int c = 1; c <= grid.columnCount(); ++c)
                if (sheet.kind(r, c) != ValueKind::Empty)
                    cells << QStringLiteral("%1,%2,%3,%4")
                                 .arg(r)
                                 .arg(c)
                                 .arg(QLatin1String(kKinds[static_cast<int>(sheet.kind(r, c))]))
                                 .arg(grid.text(r, c));
    }
    return cells;
}

}  // namespace nupera::xls::test
