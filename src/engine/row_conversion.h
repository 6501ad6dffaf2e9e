#pragma once

// One row of the run: read the address, find its longest known prefix,
// write the corrected address and the postal code with the colour of the
// outcome, mirror rows 1 … 5 into the preview, count.

#include "engine/conversion_settings.h"
#include "engine/conversion_statistics.h"
#include "engine/postal_code_check.h"
#include "engine/prepared_addresses.h"
#include "engine/preview_sink.h"
#include "engine/row_review.h"
#include "engine/rows_searched_ahead.h"
#include "engine/variant_map.h"
#include "formats/cell/workbook_interface.h"
#include "refdb/address_index.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace nupera {

// The sheet columns a confirmed setting names.
struct RowColumns {
    int address = 0;  // A: where the address is read
    int target = 0;   // T: B when writing to another column, A otherwise
    int postal = 0;   // P: 0 when no postal code is written
};

// The check of the codes already in a column (nupera-convert
// --check-postal-column): read before the row writes anything.
struct PostalCheckSetup {
    int column = 0;
    // Leave a business's own code for the row's address in the postal
    // column, which is then the checked column, instead of the town's code.
    bool keepBusinessCodes = false;
    const PostalCodeJudge* judge = nullptr;  // not owned
};

// ColumnInvalid for a column text that names no sheet column.
RowColumns rowColumnsOf(const 変換設定& settings);

class RowConverter {
public:
    // prepared, when given, holds address cells read ahead; each row takes
    // its own from it, and the rows it lacks are read from the sheet.
    RowConverter(const 変換設定& settings, book::Worksheet& sheet, const VariantMap& variants,
                 const refdb::AddressIndex& addresses, PreviewSink& preview, PreparedAddresses* prepared = nullptr);

    // Returns whether the address cell was empty.
    bool 行変換(int row);

    // Every row converted from now on is also told to sink, its match depth
    // from depth; neither is owned.
    void setReview(RowReviewSink* sink, const MatchDepthClassifier* depth)
    {
        m_review = sink;
        m_depth = depth;
    }

    // Every row converted from now on also has the code in check.column
    // judged; depth tells how far its address reached. Neither is owned.
    void setPostalCheck(const PostalCheckSetup& check, const MatchDepthClassifier* depth)
    {
        m_check = check;
        m_depth = depth;
    }

    const 変換統計& statistics() const { return m_statistics; }
    const PostalCheckCounts& postalCheckCounts() const { return m_checkCounts; }
    // The widest address mirrored into the preview, in bytes of UTF-16.
    int widestText() const { return m_widestText; }
    const RowColumns& columns() const { return m_columns; }

private:
    std::optional<refdb::PrefixMatch> findLongestPrefix(const QString& key) const;
    void writeNotFound(int row, const QString& cellText);
    // Returns the outcome and the corrected address written.
    // keepPostalCode: the postal column keeps what it holds.
    std::pair<RowOutcome, QString> writeFound(int row, const QString& cellText, const QString& corrected,
                                              const refdb::PrefixMatch& match, bool keepPostalCode);
    // What the review and the check need of a match.
    ClassifiedMatch classify(std::optional<QStringView> matchedKey, const refdb::AddressRecord* record) const;
    std::optional<ExistingPostalCode> readExistingCode(int row) const;
    std::optional<PostalCheckResult> check(const std::optional<ExistingPostalCode>& existing,
                                           const refdb::AddressRecord* record, const ClassifiedMatch& classified,
                                           QStringView key);
    bool needsKeys() const { return m_review != nullptr || m_check.judge != nullptr; }
    // The row as searched ahead with the rows after it, handed over; none
    // when it was not read ahead.
    std::optional<SearchedRow> takeSearchedRow(int row);
    // The key of a row searched ahead, as far as the run needs it.
    QString keyOf(const SearchedRow& searched, const QString& restSource) const;
    // The units of the matched key its record leaves out (PrefixMatch::keptUnits).
    QString keptUnitsOf(const QString& restSource, const refdb::PrefixMatch& match) const;
    // Composes the corrected addresses of the rows searched from firstRow
    // and tells the sheet the texts they will write.
    void expectWrites(int firstRow);
    // matchedKey: the prefix of the key that was found, with its record.
    struct ReviewedMatch {
        const refdb::AddressRecord* record = nullptr;
        ClassifiedMatch classified;
        bool addressCut = false;
    };
    void review(int row, const QString& cellText, const QString& written, RowOutcome outcome,
                const ReviewedMatch& match, std::optional<PostalCheckResult> checked, bool kept);
    const QString& postalCodeTextOf(const refdb::AddressRecord& record);
    void mirror(int row, int column, const QString& text, Rgb color);
    void noteWidth(const QString& text);

    RowColumns m_columns;
    bool m_writePostalCode;
    bool m_withPrefecture;
    bool m_withHyphen;
    book::Worksheet& m_sheet;
    const VariantMap& m_variants;
    const refdb::AddressIndex& m_addresses;
    PreviewSink& m_preview;
    PreparedAddresses* m_prepared;
    std::optional<RowsSearchedAhead> m_searched;  // of the rows in m_prepared, from the first row's turn
    int m_expectedFrom = 0;                       // the first row of the batch the sheet was told of
    std::vector<QStringView> m_expectedTexts;
    変換統計 m_statistics;
    int m_widestText = 0;
    // The postal code texts, each made when first written, once for each
    // code: a sheet is handed a code in the same buffer every time. Many
    // records share a code; each names its text by number, + 1 (0: none yet).
    std::vector<QString> m_postalCodeTexts;
    std::vector<quint32> m_postalCodeTextOf;         // by record number
    QHash<QString, quint32> m_postalCodeTextByCode;  // by the record's code
    RowReviewSink* m_review = nullptr;
    const MatchDepthClassifier* m_depth = nullptr;
    PostalCheckSetup m_check;
    PostalCheckCounts m_checkCounts;
};

}  // namespace nupera
