#pragma once

// The preview grid as the run sees it: row 0 holds the headings, column 0
// the row numbers, rows 1 … 5 the sheet's first rows. The desktop program
// draws it; the converter has none and ignores everything but the size.

#include <QString>

namespace nupera {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace preview_color {
inline constexpr Rgb kNotFound{128, 0, 0};
inline constexpr Rgb kMergerCorrected{0, 128, 0};
inline constexpr Rgb kNotationAligned{0, 0, 128};
inline constexpr Rgb kUnchanged{0, 0, 0};
inline constexpr Rgb kPostalCode{0, 0, 128};
}  // namespace preview_color

class PreviewSink {
public:
    virtual ~PreviewSink() = default;

    // Grid columns, the row-number column included.
    virtual int columnCount() const = 0;
    virtual void setColumnCount(int count) = 0;

    virtual void setCellText(int row, int column, const QString& text) = 0;
    // Selects the cell and gives it this text colour.
    virtual void setCellTextColor(int row, int column, Rgb color) = 0;

    virtual void setColumnWidth(int column, int twips) = 0;
    // The heading of row 0, drawn the way the sheet preview draws its headings.
    virtual void setColumnHeading(int column, const QString& heading) = 0;
    // The run is done with the grid.
    virtual void finishGrid() = 0;
};

// A grid nobody sees, of a fixed starting size.
class NullPreviewSink final : public PreviewSink {
public:
    explicit NullPreviewSink(int columnCount) : m_columns(columnCount) {}
    int columnCount() const override { return m_columns; }
    void setColumnCount(int count) override { m_columns = count; }
    void setCellText(int, int, const QString&) override {}
    void setCellTextColor(int, int, Rgb) override {}
    void setColumnWidth(int, int) override {}
    void setColumnHeading(int, const QString&) override {}
    void finishGrid() override {}

private:
    int m_columns;
};

}  // namespace nupera
