#pragma once

// Texts into and out of SpreadsheetML: XML escaping, and the ST_Xstring
// escapes `_xHHHH_` for characters XML cannot hold (and CR, which XML's line
// ends would lose). A literal `_xHHHH_` has its underscore escaped as `_x005F_`.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace nupera::xlsx {

// For element content and attribute values (quotes escaped too).
QByteArray escapeXml(const QString& text);

// Character data as a part writes it, with its entity and character
// references replaced; nothing when it holds markup, a carriage return
// (which the parser would have made a line feed) or a reference the
// parser would not have taken.
std::optional<QString> unescapedXml(QByteArrayView utf8);
// The same into `text`, whose room is used again; false for nothing.
bool unescapeXmlInto(QByteArrayView utf8, QString& text);

// The cell text a stored ST_Xstring stands for, and back.
QString decodeXstring(const QString& stored);
QString encodeXstring(const QString& text);

// Whether a <t> with this text needs xml:space="preserve".
bool needsSpacePreserved(QStringView text);

}  // namespace nupera::xlsx
