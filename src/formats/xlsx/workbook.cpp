/*
 * Opens, looks up and saves a workbook on top of WorkbookData, which parses the package and writes
 * it back. The constructor makes one Worksheet for each parsed sheet, at the same index as its
 * data, and worksheet() relies on that match. A save hands the bytes of WorkbookData::write() to
 * writeFileAtomically and updates the path, the flags and the file's identity after that call has
 * returned, so a save that throws leaves them as they were.
 */
#include "formats/xlsx/workbook.h"

#include "base/atomic_save.h"
#include "base/opened_workbook_file.h"
#include "formats/xlsx/workbook_data.h"
#include "formats/xlsx/xlsx_errors.h"

namespace nupera::xlsx {
namespace {

constexpr qint64 kMaxPackageBytes = qint64(512) << 20;

void checkPackageSize(qint64 size)
{
    // A package of exactly 512 MB, 536,870,912 bytes, still passes.
    if (size > kMaxPackageBytes)
        throw Error(
            ErrorCode::WorkbookTooLarge,
            QStringLiteral("ブックが大きすぎます（%1 MB）。扱えるのは 512 MB までです。").arg(size / (1024 * 1024)));
}

}  // namespace

bool hasZipSignature(const QByteArray& header)
{
    return header.startsWith("PK\x03\x04") || header.startsWith("PK\x05\x06") || header.startsWith("PK\x07\x08");
}

Workbook::Workbook(std::unique_ptr<WorkbookData> data) : m_data(std::move(data))
{
    // Each worksheet points into *m_data, so the workbook owns both.
    for (size_t i = 0; i < m_data->sheets.size(); ++i)
        m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*m_data, static_cast<int>(i))));
}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    const WorkbookFile file = readWorkbookFile(path, checkPackageSize);
    std::unique_ptr<Workbook> workbook(new Workbook(WorkbookData::parse(file.bytes, path, false)));
    workbook->m_readIdentity = file.identity;
    return workbook;
}

std::unique_ptr<Workbook> Workbook::openFromBytes(const QByteArray& bytes)
{
    // No identity is recorded here, and save() refuses until saveAs() has given the workbook a
    // path.
    checkPackageSize(bytes.size());
    return std::unique_ptr<Workbook>(new Workbook(WorkbookData::parse(bytes, QString(), true)));
}

QString Workbook::path() const { return m_data->path; }

QStringList Workbook::worksheetNames() const
{
    QStringList names;
    for (const SheetPart& part : m_data->sheets)
        names.append(part.name);
    return names;
}

Worksheet& Workbook::worksheet(const QString& name)
{
    // Names must match exactly, case included; of two equal names the first sheet is returned.
    for (size_t i = 0; i < m_data->sheets.size(); ++i)
        if (m_data->sheets[i].name == name)
            return *m_sheets[i];
    throw Error(ErrorCode::WorksheetNotFound, QStringLiteral("ワークシート「%1」がブックにありません。").arg(name));
}

bool Workbook::isModified() const { return m_data->modified; }

QByteArray Workbook::savedBytes() const { return m_data->write(); }

void Workbook::save()
{
    if (m_data->fromBytes)
        throw Error(ErrorCode::WorkbookSaveFailed,
                    QStringLiteral("メモリから開いたブックには元のファイルがないため、上書き保存できません。"
                                   "保存先を指定して保存して下さい。"));
    SaveOptions options;
    options.expected = m_readIdentity;
    m_readIdentity = writeFileAtomically(m_data->path, m_data->write(), options);
    m_data->modified = false;
}

void Workbook::saveAs(const QString& path)
{
    // Edits are kept against the package as it was read, so every save writes
    // all of them, whichever save came before.
    m_readIdentity = writeFileAtomically(path, m_data->write());
    // From here on save() writes to the new path, also for a workbook opened from memory.
    m_data->path = path;
    m_data->fromBytes = false;
    m_data->modified = false;
}

}  // namespace nupera::xlsx
