#pragma once

// Small .xlsx packages written by the tests themselves, part by part, so that
// each case shows exactly the bytes it is about; and the entries of a saved
// package read back, uncompressed or as stored.

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace nupera::xlsx::test {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// A ZIP of the parts in their order, deflated (or stored).
QByteArray zipOf(const Parts& parts, bool stored = false);

struct Entry {
    QByteArray data;  // uncompressed
    QByteArray raw;   // as stored in the archive
    int method = 0;
};
std::map<QString, Entry> entriesOf(const QByteArray& package);

inline const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts of a workbook of one worksheet "Sheet1" with this sheetData
// content, these shared string items and these styles (both left out when
// empty); more parts may be added.
struct WorkbookParts {
    QByteArray sheetData;
    QByteArray sharedStrings;  // the <si> items
    QByteArray styles;         // the whole styles part
    QByteArray sheetBefore;    // children of <worksheet> before <sheetData>
    QByteArray sheetAfter;     // … and after it
    QByteArray workbookExtra;  // children of <workbook> after <sheets>
    Parts extraParts;
    QByteArray extraRelationships;  // <Relationship …/> of the workbook
    QByteArray extraContentTypes;

    Parts parts() const;
    QByteArray zip() const { return zipOf(parts()); }
};

// A styles part with these fonts and cell formats (numFmts optional).
QByteArray stylesPart(const QByteArray& fonts, const QByteArray& cellXfs, const QByteArray& numFmts = {});

}  // namespace nupera::xlsx::test
