/*
 * Converts a sheet one row at a time: it finds the longest listed prefix of the row's address,
 * writes the corrected text with a colour for the outcome and, if asked, the postal code, and
 * mirrors the first rows to the preview. With addresses prepared ahead, rows are searched in
 * batches and the sheet is told which texts are coming; otherwise each row is normalised and
 * looked up by itself. Both ways meet in the same check, writing and review steps. Statistics and
 * check counts build up from call to call.
 */
#include "engine/row_conversion.h"

#include "engine/column_text.h"
#include "engine/normalization.h"
#include "formats/cell/color_index.h"

#include <algorithm>

namespace nupera {
namespace {

constexpr int kPreviewRows = 5;
constexpr int kWidestTextLimit = 32767;

}  // namespace

RowColumns rowColumnsOf(const 変換設定& settings)
{
    RowColumns columns;
    columns.address = columnNumberOf(settings.addressColumn);
    // Without an output column of its own, the result overwrites the address it came from.
    columns.target = settings.writeToOtherColumn ? columnNumberOf(settings.outputColumn) : columns.address;
    columns.postal = settings.writePostalCode ? columnNumberOf(settings.postalColumn) : 0;
    return columns;
}

RowConverter::RowConverter(const 変換設定& settings, book::Worksheet& sheet, const VariantMap& variants,
                           const refdb::AddressIndex& addresses, PreviewSink& preview, PreparedAddresses* prepared)
    : m_columns(rowColumnsOf(settings)),
      m_writePostalCode(settings.writePostalCode),
      m_withPrefecture(settings.withPrefecture),
      m_withHyphen(settings.withHyphen),
      m_sheet(sheet),
      m_variants(variants),
      m_addresses(addresses),
      m_preview(preview),
      m_prepared(prepared)
{
}

// True only for an empty address cell; a row without a match returns false, like a converted one.
bool RowConverter::行変換(int row)
{
    // The code the list has, before the row writes its own over it.
    const std::optional<ExistingPostalCode> existing = readExistingCode(row);
    // Comes before take: the batch search and the announcing of texts read the prepared addresses,
    // and take removes this row's.
    const std::optional<SearchedRow> searched = takeSearchedRow(row);
    const std::optional<PreparedAddress> prepared = m_prepared ? m_prepared->take(row) : std::nullopt;
    const QString cellText = prepared ? prepared->cellText : m_sheet.valueText(row, m_columns.address);
    if (cellText.isEmpty()) {
        writeNotFound(row, cellText);
        review(row, cellText, cellText, RowOutcome::Empty, {}, check(existing, nullptr, {}, {}), false);
        return true;
    }
    ++m_statistics.targetRows;
    // A prepared address lacks only its variants, applied here unless the row was searched ahead;
    // without one, the cell text is normalised from the start.
    const NormalizedAddress normalized = prepared ? NormalizedAddress{searched ? keyOf(*searched, prepared->restSource)
                                                                               : m_variants.apply(prepared->restSource),
                                                                      prepared->restSource}
                                                  : normalizeAddress(cellText, m_variants);
    const std::optional<refdb::PrefixMatch> match = searched ? searched->match : findLongestPrefix(normalized.key);
    if (!match) {
        ++m_statistics.unsupportedRows;
        writeNotFound(row, cellText);
        review(row, cellText, cellText, RowOutcome::NotFound, {}, check(existing, nullptr, {}, {}), false);
        return false;
    }
    // A searched row had its text composed in expectWrites; here the same kept units, the end of
    // the matched part, are cut from the whole key.
    const QString composed =
        searched ? searched->corrected
                 : correctedAddress(normalized.restSource,
                                    QStringView(normalized.key).first(match->length).last(match->keptUnits), *match,
                                    m_withPrefecture);
    ReviewedMatch reviewed;
    reviewed.record = match->record;
    // Without needsKeys a searched row may have an empty key, and first(match->length) would reach
    // past its end.
    if (needsKeys())
        reviewed.classified = classify(QStringView(normalized.key).first(match->length), match->record);
    const std::optional<PostalCheckResult> checked =
        check(existing, match->record, reviewed.classified, normalized.key);
    // Keeping a business code spares only the postal cell; the address is still corrected.
    const bool keep = m_check.keepBusinessCodes && checked && checked->kind == PostalCheckKind::BusinessCode;
    if (keep)
        ++m_checkCounts.keptBusinessCodes;
    const auto [outcome, corrected] = writeFound(row, cellText, composed, *match, keep);
    if (m_review != nullptr) {
        reviewed.addressCut = correctedAddressCutShort(cellText, normalized.restSource, match->length);
        review(row, cellText, corrected, outcome, reviewed, checked, keep);
    }
    return false;
}

ClassifiedMatch RowConverter::classify(std::optional<QStringView> matchedKey, const refdb::AddressRecord* record) const
{
    if (m_depth != nullptr)
        return m_depth->classify(matchedKey, record ? record->postalCode : QString());
    // Without a depth classifier a record counts as a town, with no candidate codes.
    return {record ? MatchDepth::Town : MatchDepth::None, {}};
}

std::optional<ExistingPostalCode> RowConverter::readExistingCode(int row) const
{
    if (m_check.judge == nullptr)
        return std::nullopt;
    const cell::ValueKind kind = m_sheet.kind(row, m_check.column);
    // An error value has no text; it is no code either.
    return readExistingPostalCode(kind,
                                  kind == cell::ValueKind::Error ? QString() : m_sheet.valueText(row, m_check.column));
}

std::optional<PostalCheckResult> RowConverter::check(const std::optional<ExistingPostalCode>& existing,
                                                     const refdb::AddressRecord* record,
                                                     const ClassifiedMatch& classified, QStringView key)
{
    if (!existing || m_check.judge == nullptr)
        return std::nullopt;
    std::optional<RowPostalMatch> match;
    if (record != nullptr)
        match = RowPostalMatch{record->postalCode, key, classified.depth, classified.candidateCodes};
    PostalCheckResult result = m_check.judge->judge(*existing, match);
    // 行変換 calls check once on each of its three ways out, so a row is counted once.
    ++m_checkCounts[result.kind];
    return result;
}

std::optional<refdb::PrefixMatch> RowConverter::findLongestPrefix(const QString& key) const
{
    const std::optional<QStringView> part = searchedPartOf(key);
    return part ? m_addresses.findLongestPrefix(*part, kShortestSearchedKey) : std::nullopt;
}

void RowConverter::writeNotFound(int row, const QString& cellText)
{
    // The cell's own value goes back, so a number stays a number.
    if (cellText.isEmpty())
        m_sheet.setEmpty(row, m_columns.target);
    else
        m_sheet.copyValue(row, m_columns.address, row, m_columns.target);
    m_sheet.setFontColorIndex(row, m_columns.target, cell::color_index::kRed);
    mirror(row, m_columns.target, cellText, preview_color::kNotFound);
    // The postal cell is emptied whatever it held: keepBusinessCodes acts only on rows with a
    // match, since the judge needs one to give BusinessCode.
    if (m_writePostalCode) {
        m_sheet.setEmpty(row, m_columns.postal);
        if (row <= kPreviewRows)
            m_preview.setCellText(row, m_columns.postal, QString());
    }
}

void RowConverter::review(int row, const QString& cellText, const QString& written, RowOutcome outcome,
                          const ReviewedMatch& match, std::optional<PostalCheckResult> checked, bool kept)
{
    if (m_review == nullptr)
        return;
    RowReview review;
    review.row = row;
    review.input = cellText;
    review.output = written;
    // The code the run found, whether or not it writes it.
    if (match.record != nullptr)
        review.postalCode = match.record->postalCode;
    review.outcome = outcome;
    review.depth = match.classified.depth;
    review.candidateCodes = match.classified.candidateCodes;
    review.addressCut = match.addressCut;
    review.postalCheck = std::move(checked);
    review.keptExistingCode = kept;
    m_review->rowConverted(review);
}

std::optional<SearchedRow> RowConverter::takeSearchedRow(int row)
{
    if (m_prepared == nullptr)
        return std::nullopt;
    if (!m_searched) {
        // The review and the check, if any, are set by now: only they need the keys.
        m_searched.emplace(m_variants, m_addresses, needsKeys());
    }
    // Searches a batch from this row on when the row is not held yet; rows past the last prepared
    // one are left out.
    if (!m_searched->holds(row) && row <= m_prepared->lastRow())
        m_searched->searchFrom(*m_prepared, row);
    // Announces once per window: begun at row 2, it runs again at row 2 + kBatchRows, or when a
    // row lies before the window. It must precede take, which hands over the row with its
    // corrected text.
    if (m_expectedFrom == 0 || row < m_expectedFrom || row >= m_expectedFrom + RowsSearchedAhead::kBatchRows) {
        m_expectedFrom = row;
        expectWrites(row);
    }
    return m_searched->take(row);
}

QString RowConverter::keptUnitsOf(const QString& restSource, const refdb::PrefixMatch& match) const
{
    // Only the kept units are needed, so only they get their variants: length 12 and keptUnits 3
    // take 3 units from position 9.
    if (match.keptUnits == 0)
        return {};
    // The key is restSource with its variants replaced, one unit for one.
    return m_variants.apply(restSource.sliced(match.length - match.keptUnits, match.keptUnits));
}

QString RowConverter::keyOf(const SearchedRow& searched, const QString& restSource) const
{
    // Without a review or a check, only the search used the key; one set
    // after the rows were searched has it made again.
    if (!searched.key.isEmpty() || !needsKeys() || !searched.match)
        return searched.key;
    return m_variants.apply(restSource);
}

void RowConverter::expectWrites(int firstRow)
{
    // The records found lie anywhere in the index: each step towards their
    // texts is begun for all the rows before any of them waits on memory.
    for (int row = firstRow; row < firstRow + RowsSearchedAhead::kBatchRows; ++row) {
        if (const SearchedRow* searched = m_searched->find(row); searched && searched->match)
            __builtin_prefetch(searched->match->record);
    }
    // This loop reads each record to find its text, so it stays apart from the first one, which
    // has by now asked for all the records.
    for (int row = firstRow; row < firstRow + RowsSearchedAhead::kBatchRows; ++row) {
        if (const SearchedRow* searched = m_searched->find(row); searched && searched->match)
            __builtin_prefetch(searched->match->record->postalAddress.constData());
    }
    m_expectedTexts.clear();
    for (int row = firstRow; row < firstRow + RowsSearchedAhead::kBatchRows; ++row) {
        SearchedRow* searched = m_searched->find(row);
        const PreparedAddress* address = m_prepared->find(row);
        // Rows without a match write no new text, so they announce none.
        if (searched == nullptr || !searched->match || address == nullptr)
            continue;
        // Kept with the row, so that 行変換 does not compose it again.
        searched->corrected = correctedAddress(address->restSource, keptUnitsOf(address->restSource, *searched->match),
                                               *searched->match, m_withPrefecture);
        m_expectedTexts.push_back(searched->corrected);
        // The check has not run yet, so a row whose business code is kept later announces its code
        // too.
        if (m_writePostalCode)
            m_expectedTexts.push_back(postalCodeTextOf(*searched->match->record));
    }
    m_sheet.expectTexts(m_expectedTexts);
}

std::pair<RowOutcome, QString> RowConverter::writeFound(int row, const QString& cellText, const QString& corrected,
                                                        const refdb::PrefixMatch& match, bool keepPostalCode)
{
    m_sheet.setText(row, m_columns.target, corrected);

    int colorIndex = cell::color_index::kBlack;
    Rgb previewColor = preview_color::kUnchanged;
    RowOutcome outcome = RowOutcome::Unchanged;
    // Equality goes first: a text already right stays black and counts as unchanged, even where
    // the record's mergerFlag is 1.
    if (corrected == cellText) {
        ++m_statistics.unchangedRows;
    } else if (match.record->mergerFlag == 1) {
        colorIndex = cell::color_index::kGreen;
        previewColor = preview_color::kMergerCorrected;
        outcome = RowOutcome::MergerCorrected;
        ++m_statistics.mergerCorrectedRows;
    } else {
        colorIndex = cell::color_index::kBlue;
        previewColor = preview_color::kNotationAligned;
        outcome = RowOutcome::NotationAligned;
        ++m_statistics.notationAlignedRows;
    }
    m_sheet.setFontColorIndex(row, m_columns.target, colorIndex);
    mirror(row, m_columns.target, corrected, previewColor);

    // A kept code leaves the cell's value, format and colour as they were.
    if (m_writePostalCode && !keepPostalCode) {
        const QString& postal = postalCodeTextOf(*match.record);
        // As text, a code such as 0600001 keeps its zeros in front, which a number would lose.
        m_sheet.setTextFormat(row, m_columns.postal);
        m_sheet.setText(row, m_columns.postal, postal);
        m_sheet.setFontColorIndex(row, m_columns.postal, cell::color_index::kAutomatic);
        if (row <= kPreviewRows) {
            m_preview.setCellText(row, m_columns.postal, postal);
            m_preview.setCellTextColor(row, m_columns.postal, preview_color::kPostalCode);
        }
    }
    return {outcome, corrected};
}

// Each code's hyphenated text is made once. m_postalCodeTextOf finds it by record number and
// m_postalCodeTextByCode by code, so records with the same code share one text.
const QString& RowConverter::postalCodeTextOf(const refdb::AddressRecord& record)
{
    if (!m_withHyphen)
        return record.postalCode;  // shared with the record: no copy for every row
    if (m_postalCodeTextOf.empty())
        m_postalCodeTextOf.resize(m_addresses.recordCount());
    // Holds the text's position plus one, so that 0, the value after resize, means not made yet:
    // the first text gets 1 and is read back at index 0.
    quint32& made = m_postalCodeTextOf[m_addresses.numberOf(record)];
    if (made == 0) {
        auto known = m_postalCodeTextByCode.constFind(record.postalCode);
        if (known == m_postalCodeTextByCode.constEnd()) {
            const QStringView code(record.postalCode);
            QString text;
            text.reserve(code.size() + 1);
            // For 0600001 this joins 060, the hyphen and 0001 into 060-0001.
            m_postalCodeTexts.push_back(text.append(code.left(3)).append(QChar(u'-')).append(code.mid(3, 4)));
            known = m_postalCodeTextByCode.insert(record.postalCode, quint32(m_postalCodeTexts.size()));
        }
        made = *known;
    }
    return m_postalCodeTexts[made - 1];
}

void RowConverter::mirror(int row, int column, const QString& text, Rgb color)
{
    // Later rows leave before noteWidth, so they do not widen the preview's widest text; postal
    // codes go to the grid directly and do not count either.
    if (row > kPreviewRows)
        return;
    m_preview.setCellText(row, column, text);
    m_preview.setCellTextColor(row, column, color);
    noteWidth(text);
}

void RowConverter::noteWidth(const QString& text)
{
    // Two bytes a unit, capped before the narrowing to int: 16383 units give 32766, and 16384
    // already meet the limit, 32767.
    const qsizetype bytes = std::min<qsizetype>(2 * text.size(), kWidestTextLimit);
    m_widestText = std::max(m_widestText, int(bytes));
}

}  // namespace nupera
