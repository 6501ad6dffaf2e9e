/*
 * Builds small workbook packages in memory and takes saved ones apart again for inspection.
 * WorkbookParts::parts turns XML fragments into an ordered list of part names and bytes, zipOf
 * packs such a list with libzip, and entriesOf unpacks an archive into a map by entry name. Tests
 * may change the list between the first two steps to make a broken package. stylesPart supplies a
 * complete styles document for the styles field. An archive that cannot be opened, or cannot be
 * written, ends in a std::runtime_error.
 */
#include "package_builder.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace nupera::xlsx::test {

// The entries keep the order of the list. With stored set they are written uncompressed, otherwise
// deflated at level 6.
QByteArray zipOf(const Parts& parts, bool stored)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the buffer. This extra reference keeps the
    // finished bytes alive so that they can be read afterwards.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts a new archive and ignores what the buffer holds, which here is nothing.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("zip_open_from_source");
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 means libzip neither copies nor frees the bytes. It reads them only
        // in zip_close, so parts must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
    }
    // The compressing and writing happen here; before this call the buffer does not hold the
    // archive.
    if (zip_close(archive) < 0)
        throw std::runtime_error("zip_close");
    // The buffer must be opened as a source of its own before it can be read from the start.
    zip_source_open(buffer);
    QByteArray result;
    char chunk[65536];
    zip_int64_t got;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
        result.append(chunk, got);
    zip_source_close(buffer);
    // Releases the reference taken by zip_source_keep.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

// The map is sorted by name, so the order in the archive is lost, and of two entries with the same
// name the later one remains.
std::map<QString, Entry> entriesOf(const QByteArray& package)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source points at the caller's bytes without copying them, so package must outlive the
    // archive.
    zip_source_t* buffer = zip_source_buffer_create(package.constData(), package.size(), 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_RDONLY, &error);
    if (archive == nullptr)
        throw std::runtime_error("not a zip");
    std::map<QString, Entry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        Entry entry;
        entry.method = stat.comp_method;
        // Each entry is read twice: with flags 0 libzip decompresses it into data, and with
        // ZIP_FL_COMPRESSED the bytes go into raw as they lie in the archive. Comparing raw shows
        // whether an entry was carried over untouched.
        for (zip_flags_t flags : {zip_flags_t(0), zip_flags_t(ZIP_FL_COMPRESSED)}) {
            zip_file_t* file = zip_fopen_index(archive, i, flags);
            QByteArray& target = flags ? entry.raw : entry.data;
            char chunk[65536];
            zip_int64_t got;
            while ((got = zip_fread(file, chunk, sizeof chunk)) > 0)
                target.append(chunk, got);
            zip_fclose(file);
        }
        entries[QString::fromUtf8(stat.name)] = entry;
    }
    // Closes the archive without writing anything and frees the source it took over.
    zip_discard(archive);
    zip_error_fini(&error);
    return entries;
}

// The arguments are the inner XML of their elements, without the wrapper. The s attribute of a
// cell is an index into cellXfs, whose fontId is in turn an index into fonts, both from 0, so
// order matters. An empty numFmts leaves the element out.
QByteArray stylesPart(const QByteArray& fonts, const QByteArray& cellXfs, const QByteArray& numFmts)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"") + kMain + "\">" +
           (numFmts.isEmpty() ? QByteArray() : "<numFmts>" + numFmts + "</numFmts>") + "<fonts count=\"9\">" + fonts +
           "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"9\">" +
           cellXfs + "</cellXfs></styleSheet>";
}

// The fields are inserted as raw XML without escaping, so a caller must escape special characters
// or can break the part on purpose.
Parts WorkbookParts::parts() const
{
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // This and types are left without a closing tag, because the optional parts below still append
    // to them.
    QByteArray workbookRels = "<?xml version=\"1.0\"?>\n<Relationships "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" +
                              rels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    QByteArray types = "<?xml version=\"1.0\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    Parts parts;
    parts.push_back({"_rels/.rels", "<?xml version=\"1.0\"?>\n<Relationships "
                                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" +
                                        rels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    // The r:id of the sheet is resolved through rId1 in the workbook relationships. workbookExtra
    // follows the sheets element, so it suits only elements that may stand there.
    parts.push_back({"xl/workbook.xml", QByteArray("<?xml version=\"1.0\"?>\n<workbook xmlns=\"") + kMain +
                                            "\" xmlns:r=\"" + rels +
                                            "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                                            workbookExtra + "</workbook>"});
    parts.push_back({"xl/worksheets/sheet1.xml", QByteArray("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"") + kMain +
                                                     "\" xmlns:r=\"" + rels + "\">" + sheetBefore + "<sheetData>" +
                                                     sheetData + "</sheetData>" + sheetAfter + "</worksheet>"});
    // The part, its relationship and its content type are added together or not at all. The ids
    // rId2 and rId3 are reserved even when unused, so extraRelationships needs other ones.
    if (!sharedStrings.isEmpty()) {
        parts.push_back({"xl/sharedStrings.xml", QByteArray("<?xml version=\"1.0\"?>\n<sst xmlns=\"") + kMain +
                                                     "\" count=\"1\" uniqueCount=\"1\">" + sharedStrings + "</sst>"});
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rels + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    }
    // Unlike sharedStrings, which holds only the items, styles is the whole document, as
    // stylesPart returns it.
    if (!styles.isEmpty()) {
        parts.push_back({"xl/styles.xml", styles});
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rels + "/styles\" Target=\"styles.xml\"/>";
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    }
    parts.push_back({"xl/_rels/workbook.xml.rels", workbookRels + extraRelationships + "</Relationships>"});
    // The content types are complete only now, yet they go to the front, so that they become the
    // first entry of the archive.
    parts.insert(parts.begin(), {"[Content_Types].xml", types + extraContentTypes + "</Types>"});
    // Extra parts are appended as they are; one with a name already in the list does not replace
    // the earlier part.
    for (const auto& part : extraParts)
        parts.push_back(part);
    return parts;
}

}  // namespace nupera::xlsx::test
