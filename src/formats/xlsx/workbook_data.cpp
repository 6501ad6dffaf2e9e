#include "formats/xlsx/workbook_data.h"

#include "formats/xlsx/calc_chain.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/shared_string_count.h"
#include "formats/xlsx/sheet_parse_while_inflating.h"
#include "formats/xlsx/sheet_writer.h"
#include "formats/xlsx/xlsx_errors.h"

#include <algorithm>
#include <future>
#include <utility>

namespace nupera::xlsx {
namespace {

const QString kSharedStringsType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
const QString kStylesType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

bool isTrue(const QString& value) { return value == QLatin1String("1") || value == QLatin1String("true"); }

[[noreturn]] void throwBinaryWorkbook()
{
    throw Error(ErrorCode::WorkbookFormatBinary,
                QStringLiteral("Excel バイナリ ブック（.xlsb）は読み込めません。Excel で .xlsx 形式か .xls 形式で"
                               "保存し直してから指定して下さい。"));
}

// The package's main part: the workbook, found through the package's relationships.
QString findWorkbookPart(const ZipPackage& package, const ContentTypes& types)
{
    if (!package.contains(QStringLiteral("_rels/.rels")))
        throwDamaged(QStringLiteral("_rels/.rels がありません"));
    const Relationships root(package.read(QStringLiteral("_rels/.rels")), QStringLiteral("/"),
                             QStringLiteral("_rels/.rels"));
    const std::optional<Relationship> document = root.firstOfType(relationship::kOfficeDocument);
    if (!document)
        throwDamaged(QStringLiteral("ブック本体への参照がありません"));
    if (types.typeOf(document->target).contains(QLatin1String("binary")) ||
        document->target.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        throwBinaryWorkbook();
    if (!package.contains(document->target))
        throwDamaged(QStringLiteral("%1 がありません").arg(document->target));
    return document->target;
}

// The part a workbook relationship of this kind points at, if the package holds it.
QString relatedPart(const Relationships& relationships, const ZipPackage& package, QLatin1String kind)
{
    const std::optional<Relationship> found = relationships.firstOfType(kind);
    return found && package.contains(found->target) ? found->target : QString();
}

void readWorkbookPart(WorkbookData& book)
{
    const XmlElement root = parseXmlTree(book.package->read(book.workbookPart), book.workbookPart);
    if (!isMainNamespace(root.start.name.ns) || root.start.name.local != QLatin1String("workbook"))
        throwDamaged(QStringLiteral("%1 はブックではありません").arg(book.workbookPart));
    book.mainNamespace = root.start.name.ns;
    if (const XmlElement* properties = root.child(book.mainNamespace, QLatin1String("workbookPr")))
        book.dates1904 = isTrue(properties->start.attribute(QLatin1String("date1904")));
    const XmlElement* sheets = root.child(book.mainNamespace, QLatin1String("sheets"));
    if (sheets == nullptr)
        return;
    for (const XmlElement* sheet : sheets->children_named(book.mainNamespace, QLatin1String("sheet"))) {
        QString id;
        for (const XmlAttribute& attribute : sheet->start.attributes())
            if (isRelationshipsNamespace(attribute.ns) && attribute.local == QLatin1String("id"))
                id = attribute.value;
        const std::optional<Relationship> target = book.workbookRelationships.byId(id);
        if (!target || !isRelationshipType(target->type, relationship::kWorksheet))
            continue;  // a chart sheet, a dialog sheet, a macro sheet
        if (!book.package->contains(target->target))
            throwDamaged(QStringLiteral("%1 がありません").arg(target->target));
        SheetPart part;
        part.name = sheet->start.attribute(QLatin1String("name"));
        part.partName = target->target;
        part.sheetId = sheet->start.attribute(QLatin1String("sheetId")).toInt();
        book.sheets.push_back(std::move(part));
    }
}

QString folderOf(const QString& partName) { return partName.left(partName.lastIndexOf(u'/') + 1); }

// A name for a new part beside the workbook part that no entry has yet.
QString newPartName(const ZipPackage& package, const QString& workbookPart, const QString& base)
{
    QString name = folderOf(workbookPart) + base + QLatin1String(".xml");
    for (int n = 2; package.contains(name); ++n)
        name = folderOf(workbookPart) + base + QString::number(n) + QLatin1String(".xml");
    return name;
}

// A part the content types give this type although no relationship of the
// workbook leads to it: a reader that goes by content type (openpyxl does)
// would take it for the table, so a new table takes its place instead of
// standing beside it.
QString orphanOfType(const ZipPackage& package, const ContentTypes& types, const Relationships& relationships,
                     const QString& contentType)
{
    for (const QString& part : types.partsOfType(contentType)) {
        const bool linked =
            std::any_of(relationships.all().begin(), relationships.all().end(),
                        [&](const Relationship& link) { return partKey(link.target) == partKey(part); });
        if (!linked && package.contains(part))
            return part.startsWith(u'/') ? part : u'/' + part;
    }
    return QString();
}

// Every shared string a cell names is checked when its sheet is read, not
// when the cell is: an edit that never reads the cell would otherwise save a
// workbook in which it names the first text the edit appends. Items the
// edit appended do not count: no cell read from the file can name them.
void checkSharedStringReferences(const SheetCells& cells, const SharedStrings& strings, const QString& partName)
{
    for (const Row& row : cells.rows)
        for (const Cell& cell : row.cells)
            if (cell.type == CellType::SharedString && cell.sharedString() >= strings.readCount())
                throwDamaged(QStringLiteral("%1 の %2 のセルが共有文字列の番号 %3 を指しています（共有文字列は %4 個）")
                                 .arg(partName, QString::fromLatin1(cellReference(row.number, cell.column)))
                                 .arg(cell.sharedString())
                                 .arg(strings.readCount()));
}

// The entries a save writes anew, each made once: a part named twice is
// written as it came first, and a worksheet comes before the whole parts.
class NewEntries {
public:
    void add(const QString& name, std::unique_ptr<EntryParts> source)
    {
        if (m_keys.insert(partKey(name)).second)
            m_sources.emplace_back(name, std::move(source));
    }
    // A name written already.
    void skip(const QString& name) { m_keys.insert(partKey(name)); }

    // Deflated; the sources, the largest buffers of a save, go as soon as that is done.
    std::map<QString, DeflatedEntry> deflated(unsigned threads = deflateThreads()) &&
    {
        std::vector<const EntryParts*> sources;
        for (const auto& [name, source] : m_sources)
            sources.push_back(source.get());
        std::vector<DeflatedEntry> entries = deflateEntries(sources, threads);
        std::map<QString, DeflatedEntry> byName;
        for (size_t i = 0; i < entries.size(); ++i)
            byName.emplace(m_sources[i].first, std::move(entries[i]));
        m_sources.clear();
        return byName;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<EntryParts>>> m_sources;
    std::set<QString> m_keys;
};

// The part's bytes into `part`, and its cells, parsed in pieces as the
// bytes come where it can be. What the pieces could not read, the whole
// part's parse reads, or tells what is wrong with it.
SheetCells readSheet(const ZipPackage& package, SheetPart& part, int roomPerRow)
{
    SheetParsing parsing;
    parsing.roomPerRow = roomPerRow;
    // Made before the pieces that read it, so that it goes after them also
    // when the read fails.
    QByteArray bytes;
    std::optional<SheetCells> read;
    {
        SheetParseWhileInflating pieces(part.partName, parsing);
        const ZipPackage::Inflation inflation = package.declaredExpansion(part.partName) > kMostExpansionInflatedWhole
                                                    ? ZipPackage::Inflation::Stream
                                                    : ZipPackage::Inflation::Whole;
        pieces.inflateWhileParsing([&] {
            package.readInto(
                part.partName, bytes,
                [&pieces](QByteArrayView inflated, qsizetype size) { pieces.arrived(inflated, size); }, inflation);
        });
        read = pieces.finish(bytes);
    }
    part.bytes = std::move(bytes);
    if (read)
        return std::move(*read);
    parsing.pieceBytes = 0;
    return parseSheetCells(part.bytes, part.partName, parsing);
}

}  // namespace

std::unique_ptr<WorkbookData> WorkbookData::parse(const QByteArray& fileBytes, const QString& path, bool fromBytes)
{
    auto book = std::make_unique<WorkbookData>();
    book->path = path;
    book->fromBytes = fromBytes;
    book->package = std::make_unique<ZipPackage>(fileBytes);
    const ZipPackage& package = *book->package;
    book->contentTypesName = QStringLiteral("[Content_Types].xml");
    if (!package.contains(book->contentTypesName))
        throwDamaged(QStringLiteral("[Content_Types].xml がありません"));
    book->contentTypesBytes = package.read(book->contentTypesName);
    const ContentTypes types(book->contentTypesBytes);
    book->workbookPart = findWorkbookPart(package, types);
    book->workbookRelationshipsPart = relationshipsPartOf(book->workbookPart);
    if (package.contains(book->workbookRelationshipsPart))
        book->workbookRelationships = Relationships(package.read(book->workbookRelationshipsPart), book->workbookPart,
                                                    book->workbookRelationshipsPart);
    readWorkbookPart(*book);
    // The shared strings are read with the first worksheet: listing the
    // sheets needs none of them.
    book->sharedStringsPart = relatedPart(book->workbookRelationships, package, relationship::kSharedStrings);
    book->stylesPart = relatedPart(book->workbookRelationships, package, relationship::kStyles);
    if (!book->stylesPart.isEmpty())
        book->styles.parse(package.read(book->stylesPart), book->stylesPart);
    book->calcChainPart = relatedPart(book->workbookRelationships, package, relationship::kCalcChain);
    return book;
}

SheetPart& WorkbookData::sheet(int index, int roomPerRow)
{
    SheetPart& part = sheets.at(static_cast<size_t>(index));
    if (!stringsRead) {
        // Into a table of their own, so that a refused part leaves nothing behind.
        SharedStrings read;
        if (!sharedStringsPart.isEmpty()) {
            qint64 worksheetBytes = 0;
            for (const SheetPart& sheet : sheets)
                worksheetBytes += package->declaredSize(sheet.partName);
            const qsizetype mostItems = mostSharedStrings(worksheetBytes);
            SharedStrings::refuseDeclaredPast(package->readStart(sharedStringsPart, 64 << 10), mostItems);
            read.parse(readCountedSharedStrings(*package, sharedStringsPart, mostItems), sharedStringsPart, mostItems);
        }
        strings = std::move(read);
        stringsRead = true;
    }
    if (!part.cells) {
        SheetCells cells = readSheet(*package, part, roomPerRow);
        checkSharedStringReferences(cells, strings, part.partName);
        part.cells = std::move(cells);
    }
    return part;
}

void WorkbookData::noteStyleReferences()
{
    if (styleReferencesNoted)
        return;
    qsizetype highest = -1;
    for (const SheetPart& part : sheets) {
        if (part.cells) {
            highest = std::max(highest, part.cells->highestStyle);
            continue;
        }
        try {
            highest = std::max(highest, parseSheetCells(package->read(part.partName), part.partName).highestStyle);
        } catch (const Error&) {
            // A sheet that cannot be read is copied as it is; what it refers to is not known.
        }
    }
    styles.noteReferencedXf(highest);
    styleReferencesNoted = true;
}

QByteArray WorkbookData::write() const
{
    // The sheets are deflated, their edits made as they are, while the whole
    // parts are made: those take a single thread.
    NewEntries sheetEntries;
    for (const SheetPart& part : sheets)
        if (part.edited)
            sheetEntries.add(part.partName, std::make_unique<SheetParts>(part.bytes, *part.cells));
    // On a single core they wait for the parts instead.
    const std::launch deflating =
        workerThreads() > 1 ? std::launch::async | std::launch::deferred : std::launch::deferred;
    std::future<std::map<QString, DeflatedEntry>> sheetsDeflated =
        std::async(deflating, [&sheetEntries] { return std::move(sheetEntries).deflated(); });
    std::map<QString, QByteArray> written;
    std::set<QString> removed;
    CellsBySheet formulasRemoved;
    for (const SheetPart& part : sheets) {
        if (!part.edited)
            continue;
        for (const CellPosition& cell : part.formulasRemoved)
            formulasRemoved.insert({part.sheetId, {cell.row, cell.column}});
    }
    Relationships relationships = workbookRelationships;
    QByteArray relationshipsBytes;
    ContentTypes types(contentTypesBytes);
    QByteArray typesBytes;
    auto addPart = [&](const QString& base, QLatin1String kind, const QString& contentType, const QByteArray& bytes) {
        const QString orphan = orphanOfType(*package, types, relationships, contentType);
        const QString name = orphan.isEmpty() ? newPartName(*package, workbookPart, base) : orphan;
        written[name] = bytes;
        const QString folder = folderOf(workbookPart);
        relationshipsBytes = relationships.withAdded(kind, name.startsWith(folder) ? name.mid(folder.size()) : name);
        relationships = Relationships(relationshipsBytes, workbookPart, workbookRelationshipsPart);
        if (orphan.isEmpty()) {
            typesBytes = types.withOverride(name, contentType);
            types = ContentTypes(typesBytes);
        }
    };
    std::unique_ptr<EntryParts> stringsWritten;
    if (strings.isChanged()) {
        if (strings.existed())
            stringsWritten = strings.writtenParts(mainNamespace);
        else
            addPart(QStringLiteral("sharedStrings"), relationship::kSharedStrings, kSharedStringsType,
                    strings.written(mainNamespace));
    }
    if (styles.isChanged()) {
        if (styles.existed())
            written[stylesPart] = styles.written(mainNamespace);
        else
            addPart(QStringLiteral("styles"), relationship::kStyles, kStylesType, styles.written(mainNamespace));
    }
    if (!formulasRemoved.empty() && !calcChainPart.isEmpty()) {
        const std::optional<QByteArray> chain =
            calcChainWithout(package->read(calcChainPart), formulasRemoved, calcChainPart);
        if (chain) {
            written[calcChainPart] = *chain;
        } else {
            removed.insert(calcChainPart);
            if (const std::optional<Relationship> link = relationships.firstOfType(relationship::kCalcChain))
                relationshipsBytes = relationships.withRemoved(link->id);
            typesBytes = types.withoutOverride(calcChainPart);
        }
    }
    if (!relationshipsBytes.isNull())
        written[workbookRelationshipsPart] = relationshipsBytes;
    if (!typesBytes.isNull())
        written[contentTypesName] = typesBytes;
    NewEntries partEntries;
    for (const SheetPart& part : sheets)
        if (part.edited)
            partEntries.skip(part.partName);
    if (stringsWritten)
        partEntries.add(sharedStringsPart, std::move(stringsWritten));
    for (auto& [name, bytes] : written)
        partEntries.add(name, std::make_unique<BytesParts>(std::exchange(bytes, {})));
    // Once the sheets are done: deflating both at once took more memory and
    // no less time. A failure of the sheets' comes first, as before. A whole
    // part's thread holds only deflate's state, so every core takes one.
    std::map<QString, DeflatedEntry> deflated = sheetsDeflated.get();
    std::map<QString, DeflatedEntry> partsDeflated = std::move(partEntries).deflated(workerThreads());
    deflated.merge(partsDeflated);
    return package->rewrite(deflated, removed);
}

}  // namespace nupera::xlsx
