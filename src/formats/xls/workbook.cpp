#include "formats/xls/workbook.h"

#include "base/atomic_save.h"
#include "base/opened_workbook_file.h"
#include "formats/xls/workbook_data.h"

namespace nupera::xls {
Workbook::Workbook(std::unique_ptr<WorkbookData> data) : m_data(std::move(data))
{
    for (size_t i = 0; i < m_data->worksheets.size(); ++i)
        m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*m_data, static_cast<int>(i))));
}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    // Only the streams are read out of the file, which is closed again before they are parsed.
    std::optional<FileIdentity> identity;
    CompoundFile compound = [&] {
        const OpenWorkbookFile file = openWorkbookFile(path, checkWorkbookSize);
        identity = file.identity;
        return CompoundFile::read(file.descriptor(), path);
    }();
    std::unique_ptr<Workbook> workbook(new Workbook(WorkbookData::parse(std::move(compound), path, false)));
    workbook->m_readIdentity = identity;
    return workbook;
}

std::unique_ptr<Workbook> Workbook::openFromBytes(const QByteArray& bytes)
{
    checkWorkbookSize(bytes.size());
    return std::unique_ptr<Workbook>(new Workbook(WorkbookData::parse(CompoundFile::parse(bytes), QString(), true)));
}

QString Workbook::path() const { return m_data->path; }

QStringList Workbook::worksheetNames() const
{
    QStringList names;
    for (size_t index : m_data->worksheets)
        names.append(m_data->sheets[index].entry.name);
    return names;
}

Worksheet& Workbook::worksheet(const QString& name)
{
    // Here i counts worksheets alone, as m_sheets does, while the stored value indexes all sheets.
    // With a chart followed by worksheets A and B, the stored indexes are 1 and 2, so B matches at
    // i = 1 and yields m_sheets[1].
    for (size_t i = 0; i < m_data->worksheets.size(); ++i)
        if (m_data->sheets[m_data->worksheets[i]].entry.name == name)
            return *m_sheets[i];
    throw Error(ErrorCode::WorksheetNotFound, QStringLiteral("ワークシート「%1」がブックにありません。").arg(name));
}

bool Workbook::isModified() const { return m_data->modified; }

void Workbook::save()
{
    if (m_data->fromBytes)
        throw Error(ErrorCode::WorkbookSaveFailed,
                    QStringLiteral("メモリから開いたブックには元のファイルがないため、上書き保存できません。"
                                   "保存先を指定して保存して下さい。"));
    SaveOptions options;
    options.expected = m_readIdentity;
    m_readIdentity = writeFileAtomically(
        m_data->path, [this](int fd) { m_data->writeTo(fd); }, options);
    // Reached only if the write did not throw, so a failed save leaves the workbook marked as
    // modified.
    m_data->modified = false;
}

void Workbook::saveAs(const QString& path)
{
    // No expected identity is passed, since the target need not be the file that was read. The new
    // identity and path are kept together, so a later save() checks against the file written here.
    m_readIdentity = writeFileAtomically(path, [this](int fd) { m_data->writeTo(fd); });
    m_data->path = path;
    m_data->fromBytes = false;
    m_data->modified = false;
}

}  // namespace nupera::xls
