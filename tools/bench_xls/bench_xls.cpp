// The workbook engine alone on the program's own work over a full sheet, once,
// as a whole process: open, read the address column, write a coloured text
// into every row of one column and a text-format postal code into every row
// of another, save. run.sh times the process from outside; the phases it
// prints here show where the time inside goes.
//
//   bench_xls WORKBOOK OUT [SHEET]

#include "base/error.h"
#include "formats/cell/color_index.h"
#include "formats/xls/workbook.h"

#include <QString>

#include <chrono>
#include <cstdio>

namespace {

using namespace nupera::xls;

constexpr int kAddressColumn = 2;
constexpr int kPostalCodeColumn = 3;
constexpr int kResultColumn = 5;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct EditFigures {
    int rows = 0;
    qsizetype addressCharacters = 0;
    double openSeconds = 0;
    double editSeconds = 0;
    double saveSeconds = 0;
};

EditFigures editWholeSheet(const QString& path, const QString& out, const QString& sheetName)
{
    EditFigures figures;
    auto phase = Clock::now();
    const auto book = Workbook::open(path);
    Worksheet& sheet = book->worksheet(sheetName.isEmpty() ? book->worksheetNames().front() : sheetName);
    figures.openSeconds = secondsSince(phase);

    // Row by row, as the conversion run does: read the address, write the result and the postal code.
    phase = Clock::now();
    figures.rows = sheet.lastRow();
    static const int kColors[] = {nupera::cell::color_index::kRed, nupera::cell::color_index::kGreen,
                                  nupera::cell::color_index::kBlue, nupera::cell::color_index::kBlack};
    for (int row = 1; row <= figures.rows; ++row) {
        const QString address = sheet.valueText(row, kAddressColumn);
        figures.addressCharacters += address.size();
        sheet.setText(row, kResultColumn, address + QStringLiteral("（修正）"));
        sheet.setFontColorIndex(row, kResultColumn, kColors[row % 4]);
        sheet.setText(row, kPostalCodeColumn, QStringLiteral("%1").arg(row % 10000000, 7, 10, QLatin1Char('0')));
        sheet.setTextFormat(row, kPostalCodeColumn);
        sheet.setFontColorIndex(row, kPostalCodeColumn, nupera::cell::color_index::kAutomatic);
    }
    figures.editSeconds = secondsSince(phase);

    phase = Clock::now();
    book->saveAs(out);
    figures.saveSeconds = secondsSince(phase);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "使い方: bench_xls ブック 出力先 [シート名]\n");
        return 2;
    }
    const QString path = QString::fromUtf8(argv[1]);
    const QString out = QString::fromUtf8(argv[2]);
    const QString sheet = argc == 4 ? QString::fromUtf8(argv[3]) : QString();
    try {
        const EditFigures figures = editWholeSheet(path, out, sheet);
        std::printf("rows=%d address_characters=%lld open_seconds=%.3f rows_seconds=%.3f save_seconds=%.3f\n",
                    figures.rows, static_cast<long long>(figures.addressCharacters), figures.openSeconds,
                    figures.editSeconds, figures.saveSeconds);
    } catch (const nupera::Error& error) {
        std::fprintf(stderr, "エラーNoは %dです。%s\n", error.number(), error.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
