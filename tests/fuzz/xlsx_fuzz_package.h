/*
 * Turns raw fuzz input into the bytes of an .xlsx package, wholly in memory. packageOf chooses by
 * the first two bytes; zipOf writes the parts through libzip into a buffer and reads that buffer
 * back. Mutated sheet XML thus reaches the reader without the mutation having to keep ZIP headers
 * and checksums valid.
 */
#pragma once

// The fuzzers' input as a package: a ZIP as it is, anything else as the only
// worksheet of a small package around it.

#include <QByteArray>

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace nupera::xlsx::fuzz {

inline QByteArray zipOf(const QByteArray& sheet)
{
    static const QByteArray types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/></Types>";
    static const QByteArray rootRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    static const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" "
        "sheetId=\"1\" r:id=\"s\"/></sheets></workbook>";
    // The ids and paths must agree: the workbook's r:id "s" is looked up here, and sheet.xml
    // resolves against xl/ to the part xl/sheet.xml added below.
    static const QByteArray workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"sheet.xml\"/></Relationships>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference and zip_close drops it; this extra one keeps the
    // written bytes readable until zip_source_free.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    const std::pair<const char*, const QByteArray*> parts[] = {{"[Content_Types].xml", &types},
                                                               {"_rels/.rels", &rootRels},
                                                               {"xl/workbook.xml", &workbook},
                                                               {"xl/_rels/workbook.xml.rels", &workbookRels},
                                                               {"xl/sheet.xml", &sheet}};
    for (const auto& [name, bytes] : parts) {
        // With 0 as its last argument zip_source_buffer neither copies nor frees the bytes, so
        // they must stay alive until zip_close reads them.
        const zip_int64_t index =
            zip_file_add(archive, name, zip_source_buffer(archive, bytes->constData(), bytes->size(), 0), 0);
        zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    QByteArray result;
    if (zip_source_open(buffer) == 0) {
        char chunk[65536];
        zip_int64_t got;
        while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            result.append(chunk, got);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

inline QByteArray packageOf(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // "PK" followed by junk passes through unchanged, while empty input becomes a package whose
    // sheet part is empty.
    return bytes.startsWith("PK") ? bytes : zipOf(bytes);
}

}  // namespace nupera::xlsx::fuzz
