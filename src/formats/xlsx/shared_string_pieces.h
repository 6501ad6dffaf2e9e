#pragma once

// A large shared string table read in pieces on several threads: its items
// cut where an <si> starts, each piece parsed inside the part's own prolog
// and root start tag, so that it sees the namespaces the part declares. A
// part whose bytes show anything a cut could fall inside (a comment, a
// CDATA section, a processing instruction) or that the pieces read otherwise
// than the whole part is left to be parsed whole, which also tells what is
// wrong with a damaged one.

#include "formats/xlsx/shared_string_reader.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nupera::xlsx {

struct SharedStringsRead {
    ReadItems items;
    XmlStart root;
    qsizetype rootEndBegin = -1;
};

// Nothing when the part is to be parsed whole.
std::optional<SharedStringsRead> readSharedStringsInPieces(const QByteArray& bytes, const QString& partName,
                                                           qsizetype mostItems,
                                                           qsizetype pieceBytes = qsizetype(1) << 20);

}  // namespace nupera::xlsx
