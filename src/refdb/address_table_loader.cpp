#include "refdb/address_table_loader.h"

#include "base/error.h"
#include "refdb/schema.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace nupera::refdb {
namespace {

constexpr std::size_t kRowsPerBatch = 2048;
// Room for the texts of a batch of typical records, so that it rarely grows.
constexpr qsizetype kBatchTextBytes = qsizetype(kRowsPerBatch) * 128;
// However many records a file claims, the index is not sized past this up front.
constexpr qsizetype kMostReservedRecords = qsizetype(1) << 17;

// Records as the engine hands them over: UTF-8, not yet decoded.
struct RawBatch {
    struct Row {
        qsizetype key = 0;
        qsizetype code = 0;
        qsizetype address = 0;
        qsizetype end = 0;
        qint64 mergerFlag = 0;
    };
    QByteArray texts;
    std::vector<Row> rows;

    RawBatch()
    {
        texts.reserve(kBatchTextBytes);
        rows.reserve(kRowsPerBatch);
    }
};

class BatchQueue {
public:
    void push(RawBatch batch)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        m_ready.notify_one();
    }

    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_one();
    }

    // nullopt once the queue is closed and empty.
    std::optional<RawBatch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_batches.empty(); });
        if (m_batches.empty())
            return std::nullopt;
        RawBatch batch = std::move(m_batches.front());
        m_batches.pop_front();
        return batch;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<RawBatch> m_batches;
    bool m_closed = false;
};

// Closes the queue on every way out, so that the indexing thread ends.
struct CloseOnExit {
    BatchQueue& queue;
    ~CloseOnExit() { queue.close(); }
};

// Postal codes and postal addresses repeat from record to record: each
// distinct text is decoded once, and the records share its copy.
class SharedTexts {
public:
    const QString& decoded(std::string_view utf8)
    {
        const auto known = m_texts.find(utf8);
        if (known != m_texts.end())
            return known->second;
        return m_texts.emplace(std::string(utf8), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first->second;
    }

private:
    struct Utf8Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Utf8Hash, std::equal_to<>> m_texts;
};

void indexBatches(BatchQueue& queue, AddressIndex& index, std::exception_ptr& failure)
{
    try {
        SharedTexts texts;
        while (std::optional<RawBatch> batch = queue.pop()) {
            const char* raw = batch->texts.constData();
            const auto field = [raw](qsizetype from, qsizetype to) {
                return std::string_view(raw + from, std::size_t(to - from));
            };
            for (const RawBatch::Row& row : batch->rows) {
                index.addInTableOrder(QString::fromUtf8(raw + row.key, row.code - row.key),
                                      texts.decoded(field(row.code, row.address)),
                                      texts.decoded(field(row.address, row.end)), row.mergerFlag);
            }
        }
    } catch (...) {
        failure = std::current_exception();
        while (queue.pop()) {
            // Drain, so that the reading thread never waits on a full queue.
        }
    }
}

void appendRow(RawBatch& batch, const Statement& query)
{
    RawBatch::Row row;
    row.key = batch.texts.size();
    batch.texts.append(query.utf8(0));
    row.code = batch.texts.size();
    batch.texts.append(query.utf8(1));
    row.address = batch.texts.size();
    batch.texts.append(query.utf8(2));
    row.end = batch.texts.size();
    row.mergerFlag = query.integer(3);
    batch.rows.push_back(row);
}

}  // namespace

AddressIndex loadAddressTable(Statement& query, qsizetype expectedRecords)
{
    AddressIndex index;
    index.reserve(std::clamp<qsizetype>(expectedRecords, 0, kMostReservedRecords));
    std::exception_ptr indexingFailure;
    BatchQueue queue;
    {
        std::jthread indexing([&] { indexBatches(queue, index, indexingFailure); });
        const CloseOnExit closer{queue};
        RawBatch batch;
        qint64 recordNumber = 0;
        while (query.step()) {
            ++recordNumber;
            if (query.isNull(1) || query.isNull(2) || query.isNull(3) || query.isEmptyText(1) || query.isEmptyText(2))
                throw Error(
                    ErrorCode::DatabaseRecordInvalid,
                    QStringLiteral("参照データベースのテーブル 大合併 の %1 件目のレコードに空のフィールドがあります。")
                        .arg(recordNumber));
            // A null 住所 equals no key, as in the engine's own comparison.
            if (query.isNull(0))
                continue;
            appendRow(batch, query);
            if (batch.rows.size() == kRowsPerBatch)
                queue.push(std::exchange(batch, RawBatch{}));
        }
        queue.push(std::move(batch));
    }
    if (indexingFailure)
        std::rethrow_exception(indexingFailure);
    return index;
}

qint64 largestAddressRowid(const DatabaseConnection& connection)
{
    Statement query(connection, QStringLiteral("SELECT max(rowid) FROM %1").arg(schema::kAddressTable));
    return query.step() ? query.integer(0) : 0;
}

AddressIndex readAddressTable(const DatabaseConnection& connection, qint64 largestRowid)
{
    Statement query(connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                    .arg(schema::kAddressFieldsRead.join(QStringLiteral(", ")), schema::kAddressTable));
    return loadAddressTable(query, largestRowid);
}

}  // namespace nupera::refdb
