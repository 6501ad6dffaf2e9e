#pragma once

#include <QString>

#include <exception>
#include <string>

namespace nupera {

// Every failure the program can report, with the number the user sees in
// "エラーNoは …です。". The numbers are part of what support staff and batch
// scripts rely on: never renumber an entry, only add new ones in their range.
enum class ErrorCode : int {
    // The workbook engines (.xls, .xlsx).
    WorkbookNotFound = 1001,           // the file does not exist
    WorkbookUnreadable = 1002,         // exists but cannot be read (permissions, a folder, I/O)
    NotCompoundFile = 1003,            // neither an OLE2 compound file nor a ZIP package (a text file, empty)
    NoWorkbookStream = 1004,           // a compound file without a Workbook stream
    WorkbookFormatTooOld = 1005,       // BIFF5 or older (Excel 95 and before)
    WorkbookPasswordProtected = 1006,  // FILEPASS: the workbook is encrypted
    WorkbookDamaged = 1007,            // records, sectors or offsets that do not hold together
    WorksheetNotFound = 1008,          // no worksheet of the given name
    CellOutOfRange = 1009,             // outside the format's sheet: 65,536 × 256 (.xls), 1,048,576 × 16,384 (.xlsx)
    WorkbookSaveFailed = 1010,         // the new file could not be written or put in place
    TooManyCellFormats = 1011,         // the format's limit on cell formats would be passed
    CellValueHasNoText = 1012,         // an error value (#N/A, …) read as the text of a cell
    WorkbookTooLarge = 1013,           // a stream larger than the engine accepts
    ColorIndexInvalid = 1014,          // a font colour outside the palette (ColorIndex 0 … 56)
    CellTextTooLong = 1015,            // a cell text longer than the format holds (32,767 characters)
    WorkbookChangedSinceRead = 1016,   // replaced, changed or deleted by someone else after it was read
    WorkbookOpenElsewhere = 1017,      // another program's lock file (.~lock.NAME#, ~$NAME) lies beside it
    WorkbookHasHardLinks = 1018,       // a second name of the file would keep the old content
    WorkbookFormatBinary = 1019,       // an Excel binary workbook (.xlsb)
    CellInArrayFormula = 1020,         // a value written into part of an array formula of several cells
    WorkbookOwnedByOther = 1021,       // the saved file could not keep its owner and group
    UntrustedSymbolicLink = 1022,      // a file to write named through another user's link in a shared sticky folder

    // The reference database.
    DatabaseNotFound = 2001,    // no database file at the path
    DatabaseOpenFailed = 2002,  // wrong password, or not a database of ours
    DatabaseDamaged = 2003,     // the file opens but its contents do not hold together
    DatabaseTableMissing = 2004,
    DatabaseFieldMissing = 2005,
    TargetPrefectureMissing = 2006,  // 対象都道府県 has no record
    VariantTableTooLarge = 2007,     // more than 917 pairs in 異体
    VariantPairInvalid = 2008,       // a pair that is not one code unit to another
    SettingsMissing = 2009,          // no settings file, or no password in it
    DatabaseRecordInvalid = 2010,    // a 大合併 record with an empty result field
    DatabaseUnreadable = 2011,       // the file is there, but the user may not read it
    DatabaseWrongPrefecture = 2012,  // the database serves another prefecture than 北海道

    // The conversion run.
    ColumnInvalid = 3001,          // a column text that names no usable column
    RowCountInvalid = 3002,        // a row count outside what the format allows
    RunFailedUnexpectedly = 3003,  // a failure of the system itself (memory, …) during a run
};

class Error : public std::exception {
public:
    Error(ErrorCode code, QString description)
        : m_code(code),
          m_description(std::move(description)),
          m_what(m_description.toStdString())
    {
    }

    ErrorCode code() const noexcept { return m_code; }
    int number() const noexcept { return static_cast<int>(m_code); }
    // Japanese, for the user; never holds a password or other secret.
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ErrorCode m_code;
    QString m_description;
    std::string m_what;
};

}  // namespace nupera
