#pragma once

// Texts into and out of SpreadsheetML: XML escaping, and the ST_Xstring
// escapes `_xHHHH_` for characters XML cannot hold (and CR, which XML's line
// ends would lose). A literal `_xHHHH_` has its underscore escaped as `_x005F_`.

#include <QByteArray>
#include <QString>

namespace nupera::xlsx {

// For element content and attribute values (quotes escaped too).
QByteArray escapeXml(const QString& text);

// The cell text a stored ST_Xstring stands for, and back.
QString decodeXstring(const QString& stored);
QString encodeXstring(const QString& text);

// Whether a <t> with this text needs xml:space="preserve".
bool needsSpacePreserved(const QString& text);

}  // namespace nupera::xlsx
