#pragma once

// The <si> items a save appends for the texts a session added. A run adds
// one for nearly every row: a text XML holds as it is goes straight into
// the part's buffer as UTF-8, and only the others take the escaping path.

#include "formats/xlsx/item_texts.h"

#include <QByteArray>
#include <QString>

namespace nupera::xlsx {

// Items first … texts.size() - 1 as plain items, their names with prefix.
void appendPlainItems(QByteArray& out, const ItemTexts& texts, qsizetype first, const QString& prefix);

}  // namespace nupera::xlsx
