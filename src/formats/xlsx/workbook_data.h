#pragma once

// The parsed package behind Workbook and Worksheet: the ZIP container, the
// parts found through the relationships (never by fixed names), the shared
// strings, the styles and each worksheet's cells, read when first used.

#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/styles.h"
#include "formats/xlsx/zip_package.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace nupera::xlsx {

struct SheetPart {
    QString name;
    QString partName;  // absolute
    int sheetId = 0;
    QByteArray bytes;  // the part as read; empty until parsed
    std::optional<SheetCells> cells;
    bool edited = false;
    std::vector<CellPosition> formulasRemoved;  // for the calculation chain
    int lastRow = -1, lastColumn = -1;          // -1: to be counted again
};

class WorkbookData {
public:
    static std::unique_ptr<WorkbookData> parse(const QByteArray& fileBytes, const QString& path, bool fromBytes);

    QString path;
    bool fromBytes = false;
    bool modified = false;

    std::unique_ptr<ZipPackage> package;
    QByteArray contentTypesBytes;
    QString contentTypesName;  // as the package spells it
    QString workbookPart;
    QString mainNamespace;
    bool dates1904 = false;
    Relationships workbookRelationships;
    QString workbookRelationshipsPart;
    QString sharedStringsPart;  // empty when the package has none
    QString stylesPart;
    QString calcChainPart;
    SharedStrings strings;  // read with the first worksheet
    bool stringsRead = false;
    Styles styles;
    std::vector<SheetPart> sheets;  // worksheets only, in workbook order

    // With its cells parsed; a first parse gives each row with a value room
    // for `roomPerRow` more cells.
    SheetPart& sheet(int index, int roomPerRow = 0);
    // Tells the styles the highest format index any worksheet refers to,
    // once, before the first format is derived.
    void noteStyleReferences();
    bool styleReferencesNoted = false;
    // The edited package.
    QByteArray write() const;
};

}  // namespace nupera::xlsx
