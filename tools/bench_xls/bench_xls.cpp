// Times the workbook engine on the program's own work over a full sheet:
// open, read the address column, write a coloured text into every row of one
// column and a text-format postal code into every row of another, save.
// Prints the time and the peak memory beside the file's size.
//
//   bench_xls WORKBOOK OUT [SHEET]

#include "base/error.h"
#include "formats/xls/workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace nupera::xls;

constexpr int kAddressColumn = 2;
constexpr int kPostalCodeColumn = 3;
constexpr int kResultColumn = 5;
constexpr int kRuns = 5;

// The process's peak resident memory (VmHWM) in kB, or -1 where /proc has none.
long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct EditFigures {
    int rows = 0;
    qsizetype addressCharacters = 0;
    double openSeconds = 0;
    double editSeconds = 0;
    double saveSeconds = 0;

    double totalSeconds() const { return openSeconds + editSeconds + saveSeconds; }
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
    static const int kColours[] = {color_index::kRed, color_index::kGreen, color_index::kBlue, color_index::kBlack};
    for (int row = 1; row <= figures.rows; ++row) {
        const QString address = sheet.valueText(row, kAddressColumn);
        figures.addressCharacters += address.size();
        sheet.setText(row, kResultColumn, address + QStringLiteral("（修正）"));
        sheet.setFontColorIndex(row, kResultColumn, kColours[row % 4]);
        sheet.setText(row, kPostalCodeColumn, QStringLiteral("%1").arg(row % 10000000, 7, 10, QLatin1Char('0')));
        sheet.setTextFormat(row, kPostalCodeColumn);
        sheet.setFontColorIndex(row, kPostalCodeColumn, color_index::kAutomatic);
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
    const double fileMegabytes = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const long baselineKilobytes = peakResidentKilobytes();
    try {
        // The median of a few runs, so that one disturbed run does not decide the figure.
        std::vector<EditFigures> runs;
        for (int run = 0; run < kRuns; ++run) {
            runs.push_back(editWholeSheet(path, out, sheet));
        }
        std::sort(runs.begin(), runs.end(),
                  [](const EditFigures& a, const EditFigures& b) { return a.totalSeconds() < b.totalSeconds(); });
        const EditFigures& figures = runs[runs.size() / 2];
        const double peakMegabytes = static_cast<double>(peakResidentKilobytes()) / 1024.0;
        const double memoryTarget = 4.0 * fileMegabytes + 50.0;
        std::printf("rows edited           %d (%lld address characters read)\n", figures.rows,
                    static_cast<long long>(figures.addressCharacters));
        std::printf("workbook size         %.2f MB\n", fileMegabytes);
        std::printf("saved size            %.2f MB\n", static_cast<double>(QFileInfo(out).size()) / (1024.0 * 1024.0));
        std::printf("edit time             %.3f s (open, read, %d coloured texts, %d postal codes, save)\n",
                    figures.totalSeconds(), figures.rows, figures.rows);
        std::printf("                      median of %d runs; fastest %.3f s, slowest %.3f s\n", kRuns,
                    runs.front().totalSeconds(), runs.back().totalSeconds());
        std::printf("  open                %.3f s\n", figures.openSeconds);
        std::printf("  read and write rows %.3f s\n", figures.editSeconds);
        std::printf("  save                %.3f s\n", figures.saveSeconds);
        std::printf("peak memory           %.1f MB (process before opening: %.1f MB)\n", peakMegabytes,
                    static_cast<double>(baselineKilobytes) / 1024.0);
        std::printf("memory target         %.1f MB (4 × workbook + 50 MB): %s\n", memoryTarget,
                    peakMegabytes <= memoryTarget ? "met" : "MISSED");
        std::printf("edit_seconds=%.6f\n", figures.totalSeconds());
    } catch (const nupera::Error& error) {
        std::fprintf(stderr, "エラーNoは %dです。%s\n", error.number(), error.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
