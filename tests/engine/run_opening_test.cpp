// The database and the workbook of a run are opened at once, and each part
// throws its own failure when it is asked for, whichever finished first: a
// broken database never hides behind the workbook, nor a missing workbook
// behind the database, and the tables' failure waits for the tables.

#include "base/error.h"
#include "engine/run_opening.h"
#include "package_builder.h"
#include "test_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace nupera {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

std::optional<ErrorCode> failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Error& error) {
        return error.code();
    }
    return std::nullopt;
}

// A sound database of two addresses and a workbook with one in A1.
struct RunFiles {
    RunFiles() : RunFiles(0) { writeWorkbook(u(u"甲町1")); }

    void writeWorkbook(const QString& addressInA1, const QString& path = {})
    {
        xlsx::test::WorkbookParts book;
        book.sheetData = QStringLiteral(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>%1</t></is></c></row>)")
                             .arg(addressInA1)
                             .toUtf8();
        QFile file(path.isEmpty() ? settings.workbookPath : path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(book.zip());
    }

    explicit RunFiles(int)
    {
        databasePath = dir.filePath(QStringLiteral("ref.MDB"));
        settingsPath = dir.filePath(QStringLiteral("nupera.ini"));
        testing::writeSettingsFile(settingsPath);
        testing::TestDatabaseContent content;
        content.addresses = {{u(u"甲町"), "0123456", u(u"乙町"), 1}, {u(u"高町"), "0440000", u(u"高町"), 0}};
        testing::writeTestDatabase(databasePath, content);

        settings.workbookPath = dir.filePath(QStringLiteral("book.xlsx"));
        settings.sheetName = "Sheet1";
        settings.addressColumn = "1";
        settings.overwriteAddress = true;
        settings.noPostalCode = true;
    }

    QTemporaryDir dir;
    QString databasePath;
    QString settingsPath;
    変換設定 settings;
};

TEST(RunOpening, EachPartThrowsItsOwnFailure)
{
    struct Case {
        const char* name;
        std::function<void(RunFiles&)> spoil;
        std::optional<ErrorCode> database;   // checkDatabase
        std::optional<ErrorCode> reference;  // takeReference
        std::optional<ErrorCode> workbook;   // workbook
    };
    const Case cases[] = {
        {"all sound", [](RunFiles&) {}, {}, {}, {}},
        {"database keyed with another password",
         [](RunFiles& t) { testing::writeTestDatabase(t.databasePath, {}, "Other123"); },
         ErrorCode::DatabaseOpenFailed,
         ErrorCode::DatabaseOpenFailed,
         {}},
        {"database without its address table",
         [](RunFiles& t) { testing::executeOnTestDatabase(t.databasePath, QStringLiteral("DROP TABLE 大合併")); },
         {},
         ErrorCode::DatabaseTableMissing,
         {}},
        {"workbook missing",
         [](RunFiles& t) { QFile::remove(t.settings.workbookPath); },
         {},
         {},
         ErrorCode::WorkbookNotFound},
        {"sheet missing", [](RunFiles& t) { t.settings.sheetName = "Other"; }, {}, {}, ErrorCode::WorksheetNotFound},
        {"database and workbook both broken",
         [](RunFiles& t) {
             QFile::remove(t.databasePath);
             QFile::remove(t.settings.workbookPath);
         },
         ErrorCode::DatabaseNotFound, ErrorCode::DatabaseNotFound, ErrorCode::WorkbookNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFiles fresh;
        c.spoil(fresh);
        RunOpening opening(databaseFromFiles(fresh.databasePath, fresh.settingsPath), fresh.settings);
        // Asked for in the order nupera-convert asks: the workbook's failure
        // still comes after a broken database has been told.
        EXPECT_EQ(failureOf([&] { opening.checkDatabase(); }), c.database);
        EXPECT_EQ(failureOf([&] { opening.workbook(); }), c.workbook);
        std::optional<ReferenceData> reference;
        EXPECT_EQ(failureOf([&] { reference.emplace(opening.takeReference()); }), c.reference);
        if (reference) {
            EXPECT_EQ(reference->addresses.size(), 2);
        }
        // The address column is read ahead only from a sheet that is there.
        EXPECT_EQ(opening.preparedAddresses().lastRow() == 0, c.workbook.has_value());
    }
}

TEST(RunOpening, TheWorkbookGoesToTheRunWithItsAddressesReadAhead)
{
    const RunFiles files;
    RunOpening opening(databaseFromFiles(files.databasePath, files.settingsPath), files.settings);
    std::unique_ptr<book::Workbook> workbook = opening.takeWorkbook();
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(workbook->worksheet("Sheet1").valueText(1, 1), u(u"甲町1"));
    EXPECT_EQ(opening.preparedAddresses().lastRow(), 1);
}

// The workbook the sheet list and the preview opened goes to the run as it
// is while its file is the one it was opened from; a file changed, replaced
// or removed since is read again, so that the run never corrects and saves
// what the file no longer holds.
TEST(RunOpening, AKeptWorkbookIsTakenOnlyWhileItsFileIsUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(RunFiles&)> between;
        std::optional<QString> address;  // A1 as the run finds it; nothing when the workbook fails
    };
    const Case cases[] = {
        {"unchanged", [](RunFiles&) {}, u(u"甲町9")},
        {"rewritten in place", [](RunFiles& t) { t.writeWorkbook(u(u"高町2")); }, u(u"高町2")},
        {"replaced by another file",
         [](RunFiles& t) {
             const QString other = t.dir.filePath(QStringLiteral("other.xlsx"));
             t.writeWorkbook(u(u"甲町1"), other);
             QFile::remove(t.settings.workbookPath);
             QFile::rename(other, t.settings.workbookPath);
         },
         u(u"甲町1")},
        {"removed", [](RunFiles& t) { QFile::remove(t.settings.workbookPath); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFiles files;
        auto kept = std::make_unique<KeptWorkbook>(files.settings.workbookPath);
        // Read as the preview reads it; the kept one then told from the file by a text of its own.
        EXPECT_EQ(kept->workbook().worksheet("Sheet1").readGrid().text(1, 1), u(u"甲町1"));
        kept->workbook().worksheet("Sheet1").setText(1, 1, u(u"甲町9"));
        c.between(files);
        RunOpening opening(databaseFromFiles(files.databasePath, files.settingsPath), files.settings, 1,
                           std::move(kept));
        if (!c.address) {
            EXPECT_EQ(failureOf([&] { opening.workbook(); }), ErrorCode::WorkbookNotFound);
            continue;
        }
        EXPECT_EQ(opening.workbook().worksheet("Sheet1").valueText(1, 1), *c.address);
        ASSERT_NE(opening.preparedAddresses().find(1), nullptr);
        EXPECT_EQ(opening.preparedAddresses().find(1)->cellText, *c.address);
    }
}

}  // namespace
}  // namespace nupera
