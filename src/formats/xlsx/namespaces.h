#pragma once

// The SpreadsheetML namespaces: the transitional one and the strict (ISO) one.
// A part is matched on its namespace, never on its prefix.

#include <QString>

namespace nupera::xlsx {

inline const QString kMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString kStrictMainNamespace = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
inline const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kStrictRelationshipsNamespace =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");
inline const QString kMarkupCompatibilityNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");

inline bool isMainNamespace(const QString& ns) { return ns == kMainNamespace || ns == kStrictMainNamespace; }
inline bool isRelationshipsNamespace(const QString& ns)
{
    return ns == kRelationshipsNamespace || ns == kStrictRelationshipsNamespace;
}

}  // namespace nupera::xlsx
