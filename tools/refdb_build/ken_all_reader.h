#pragma once

// Japan Post's postal data in its KEN_ALL layout: 15 columns, of which the
// postal code (3rd), prefecture (7th), municipality (8th) and town (9th) are
// used. A town text too long for one row is continued in the next rows with
// the same code; such rows are joined back into one.

#include <QString>

#include <vector>

namespace nupera::refdb_build {

struct PostalRow {
    QString postalCode;    // seven digits
    QString municipality;  // as Japan Post writes it, 郡 included (石狩郡当別町)
    QString town;          // as Japan Post writes it, notes in parentheses included
};

// Rows of the one prefecture, in file order. Throws DatabaseDamaged (with the
// line) for a record that is not in the KEN_ALL layout.
std::vector<PostalRow> readKenAll(const QString& path, const QString& prefecture);

// The same from text already decoded; the name is only for messages.
std::vector<PostalRow> parseKenAll(const QString& text, const QString& prefecture, const QString& name);

}  // namespace nupera::refdb_build
