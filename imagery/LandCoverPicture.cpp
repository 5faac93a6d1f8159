/*
 * Colours a picture by land-cover class and merges the result with the pixels already there.
 * DrawLandCoverPicture copies the picture into a pixel array, lets mergeFromGrid or mergeFromFiles
 * change that copy, and writes it back only when the outcome is Merged. The grid is tried first
 * for the current map's own picture; the files serve other pictures and a grid without classes.
 * The legend is painted after the pixels are back, using the same measuring functions that
 * LandCoverLegendRect offers to callers. Both merge loops yield regularly and watch for a stop.
 */
#include "imagery/LandCoverPicture.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "pictures/frmPic.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePixels.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace imagery {

namespace {

constexpr double kCornerTolerance_deg = 0.0001;
constexpr int kRowsPerYield = 10;

struct NamedClass {
    QString name;
    std::int32_t colour;
};

// Codes without a name are skipped, so the legend has one row per named class, in code order.
std::vector<NamedClass> namedClasses() {
    std::vector<NamedClass> out;
    for (int c = 0; c < 128; ++c) {
        const QString name = terrain::LandCoverClassName(std::int16_t(c));
        if (!name.isEmpty()) out.push_back({name, terrain::GetLandCoverColor(std::uint8_t(c))});
    }
    return out;
}

// Class colours carry red in the lowest byte: 0x0000FF is pure red.
QColor programColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The map picture of the current map: its corners on the map's, and its
// size the grid's.
bool isMapPicture(const frmPic& w, const PictureBox& box) {
    terrain::MapState& map = terrain::state();
    // The corners are worked out afresh from the header because they are compared just below.
    terrain::ComputeMapCorners(map.mapHeader);
    const terrain::MapCorners& k = map.mapCorners;
    const auto near = [](float a, float b) { return std::abs(double(a) - double(b)) < kCornerTolerance_deg; };
    const QString worldMap = pictures::neighbourLinks().worldMapCaption ? pictures::neighbourLinks().worldMapCaption()
                                                                        : QStringLiteral("World Map");
    // The grid has one column and row more than the picture has pixels, give or take one: 601
    // columns accept whole widths from 599 to 601.
    return w.Pictype == PicType::NorthUpMap && near(w.lon1, k.lon1) && near(w.lon3, k.lon3) && near(w.lat1, k.lat1) &&
           near(w.lat3, k.lat3) && !w.Source.startsWith(QLatin1String("stereo"), Qt::CaseInsensitive) &&
           w.Source != worldMap && std::abs(map.elevationGrid.columns() - 1 - box.ScaleWidth()) < 2 &&
           std::abs(map.elevationGrid.rows() - 1 - box.ScaleHeight()) < 2;
}

// NothingInGrid sends the caller on to the files, while Stopped makes it drop the pixel copy.
enum class Outcome { Merged, NothingInGrid, Stopped };

// Builds a source image of the picture's size, one grid cell per pixel, and merges it in one go at
// the end. A stop or an unclassified grid therefore leaves pixels unchanged.
Outcome mergeFromGrid(PixelArray& pixels, std::int16_t mode, float contrast, float brightness) {
    const int width = pixels.width(), height = pixels.height();
    const terrain::LandCoverGrid& grid = terrain::state().landCoverGrid;
    PixelArray source;
    source.redim(width, height);
    bool classified = false;
    taskState().ProgressTotal = float(height);
    for (int i = 1; i <= height; ++i) {
        for (int j = 1; j <= width; ++j) {
            // Picture rows count down from 1 at the top and grid rows up from 0 at the bottom:
            // with height 600, i = 1 reads grid row 599 and i = 600 reads row 0. Pixels beyond the
            // grid get the no-class code.
            const std::uint8_t c =
                grid.contains(j - 1, height - i) ? grid(j - 1, height - i) : terrain::kNoLandCoverClass;
            // Class 0 does not count as classified, so a grid of zeros falls through to the files.
            if (c != 0 && c != terrain::kNoLandCoverClass) classified = true;
            // Pixel arrays hold red and blue the other way round from class colours.
            source(j, i) = terrain::SwapRedBlueBytes(std::uint32_t(terrain::GetLandCoverColor(c)));
        }
        if (i % kRowsPerYield == 0) {
            SetProgress(i);
            JobYield(false);
            if (StopAsked()) return Outcome::Stopped;
        }
    }
    if (!classified) return Outcome::NothingInGrid;
    const float w1 = float(width - 1), h1 = float(height - 1);
    // The quad gives the source corners clockwise from the upper left, here the full image, so
    // pixels map one to one.
    pictures::MergePixels(pixels, 0, 0, width, height, source, pictures::SourceQuad{0, 0, w1, 0, w1, h1, 0, h1}, mode,
                          contrast, brightness, true, true);
    return Outcome::Merged;
}

// A block's pixels as a pixel array (column, row from 1).
PixelArray blockPixels(const terrain::LandCoverBlock& block) {
    PixelArray out;
    out.redim(block.side, block.side);
    for (int r = 0; r < block.side; ++r)
        std::copy_n(block.pixels.data() + std::size_t(r) * std::size_t(block.side), block.side, out.row(r + 1));
    return out;
}

// Goes through each one-degree block the picture's corners span, from north to south, and merges
// it straight into pixels. Stopping midway leaves some blocks merged in the copy, which the caller
// then discards.
Outcome mergeFromFiles(PixelArray& pixels, const frmPic& w, std::int16_t mode, float contrast, float brightness) {
    const float lats[4] = {w.lat1, w.lat2, w.lat3, w.lat4};
    const float lons[4] = {w.lon1, w.lon2, w.lon3, w.lon4};
    // Blocks are numbered by their south-west corner, so floor is needed below zero: longitude
    // -0.5 lies in block -1, where a plain cast would say 0.
    const int south = int(std::floor(*std::min_element(lats, lats + 4)));
    const int north = int(std::floor(*std::max_element(lats, lats + 4)));
    const int west = int(std::floor(*std::min_element(lons, lons + 4)));
    const int east = int(std::floor(*std::max_element(lons, lons + 4)));
    TaskState& task = taskState();
    task.TilesDone = 0;
    // Latitudes 45.2 to 46.7 and longitudes -0.5 to 1.3 make 2 x 3 = 6 blocks.
    task.ProgressTotal = float((north - south + 1) * (east - west + 1));
    terrain::LandCoverBlock block;
    for (int lat = north; lat >= south; --lat) {
        for (int lon = west; lon <= east; ++lon) {
            // A block that cannot be read is passed over but still counts as progress.
            if (terrain::ReadLandCoverBlock(block, std::int16_t(lat), std::int16_t(lon))) {
                const float n = float(block.side - 1);
                float xs[4], ys[4];
                // Places the picture's corners in the block's pixels, with y running down from its
                // north edge. For side 1201, latitude 46.75 in block 46 gives (47 - 46.75) * 1200
                // = 300.
                for (int c = 0; c < 4; ++c) {
                    xs[c] = (lons[c] - float(lon)) * n;
                    ys[c] = (float(lat) + 1 - lats[c]) * n;
                }
                pictures::MergePixels(pixels, 0, 0, pixels.width(), pixels.height(), blockPixels(block),
                                      pictures::SourceQuad{xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]},
                                      mode, contrast, brightness, true, true);
            }
            JobYield(false);
            if (StopAsked()) return Outcome::Stopped;
            SetProgress(++task.TilesDone);
            JobYield(false);
        }
    }
    return Outcome::Merged;
}

} // namespace

// Measuring and drawing both take this font, so the names fit the rows. The size is in pixels, not
// points, and so does not follow the screen's resolution.
QFont LandCoverLegendFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

namespace {

struct LegendMetrics {
    int widest = 0;   // text width of the widest name
    int rowHeight = 0;
};

LegendMetrics legendMetrics(const std::vector<NamedClass>& classes) {
    const QFontMetrics m(LandCoverLegendFont());
    LegendMetrics out;
    for (const NamedClass& c : classes) out.widest = std::max(out.widest, m.horizontalAdvance(c.name));
    // "Fj" spans a capital's top and a descender's bottom, so the height suits any name; 4 pixels
    // are spare.
    out.rowHeight = m.boundingRect(QStringLiteral("Fj")).height() + 4;
    return out;
}

QRect legendRect(int width, int height, std::int16_t corner, const LegendMetrics& m, int count) {
    const int legendWidth = m.widest + 4;
    const int legendHeight = count * m.rowHeight + 4;
    // Starts at the lower right; the branches move only the sides that differ. An 800 x 600
    // picture with a legend 100 wide and 144 high gives x0 = 696, y0 = 452.
    int x0 = width - 4 - legendWidth, y0 = height - 4 - legendHeight;
    if (corner == 1) {
        x0 = 2;
        y0 = 2;
    } else if (corner == 2) {
        y0 = 2;
    } else if (corner != 3) {
        x0 = 2;
    }
    // Built from two points so that right() and bottom() give back exactly x0 + legendWidth and y0
    // + legendHeight, which the drawing uses.
    return QRect(QPoint(x0, y0), QPoint(x0 + legendWidth, y0 + legendHeight));
}

} // namespace

QRect LandCoverLegendRect(int pictureWidth, int pictureHeight, std::int16_t legendCorner) {
    const std::vector<NamedClass> classes = namedClasses();
    return legendRect(pictureWidth, pictureHeight, legendCorner, legendMetrics(classes), int(classes.size()));
}

void DrawLandCoverLegend(PictureBox* box, std::int16_t legendCorner) {
    const std::vector<NamedClass> classes = namedClasses();
    const LegendMetrics m = legendMetrics(classes);
    const QRect r = legendRect(box->ScaleWidth(), box->ScaleHeight(), legendCorner, m, int(classes.size()));
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    box->draw([&](QPainter& p) {
        p.setFont(LandCoverLegendFont());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(x0, y0, x1 - x0, y1 - y0);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(x0 + 1, y0 + 1, x1 - x0 - 2, y1 - y0 - 2);
        const QFontMetrics fm(p.font());
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const int y = int(i) * m.rowHeight + y0 + 2;
            // Each fill reaches one pixel into the next row, which then paints over it, so no gap
            // shows. The last one ends at y1 - 2, just inside the white frame.
            p.fillRect(QRect(QPoint(x0 + 2, y), QPoint(x1 - 2, y + m.rowHeight)), programColour(classes[i].colour));
            p.setPen(terrain::LandCoverLabelIsWhite(classes[i].colour) ? Qt::white : Qt::black);
            const int nameWidth = fm.horizontalAdvance(classes[i].name);
            // Centres the name: with widest = 96 and a name 40 wide, the text runs from x1 - 70 to
            // x1 - 30, around the middle at x1 - 50. The y given is the baseline, hence the
            // ascent.
            p.drawText(x1 - (m.widest + nameWidth) / 2 - 2, y + 1 + fm.ascent(), classes[i].name);
        }
    });
}

void DrawLandCoverPicture(std::int16_t mergeMode, frmPic* window, std::int16_t legendCorner) {
    LetWindowsCatchUp();
    if (!window || !window->Picture1 || window->Pictype > PicType::Calibrated) return;
    PictureBox* box = window->Picture1;
    pictures::state().CurrentPicture = window;
    // Every path from here on must reach EndTask, so the code below nests its conditions instead
    // of returning.
    BeginTask(Task::MergePictures);
    box->setAutoRedraw(true);
    PixelArray pixels;
    if (pictures::PictureToPixels(box, pixels, false)) {
        const ImagerySettings& imagery = programSettings().imagery;
        Outcome outcome = Outcome::NothingInGrid;
        if (terrain::state().UseLandCover && isMapPicture(*window, *box))
            outcome = mergeFromGrid(pixels, mergeMode, imagery.MergeContrast, imagery.MergeBrightness);
        if (outcome == Outcome::NothingInGrid)
            outcome = mergeFromFiles(pixels, *window, mergeMode, imagery.MergeContrast, imagery.MergeBrightness);
        if (outcome == Outcome::Merged) {
            std::int32_t rop = 0;
            // The pixels go back before the legend is drawn, or they would cover it. The change is
            // kept last so that it includes the legend.
            pictures::PixelsToPicture(box, pixels, rop);
            if (legendCorner > 0) DrawLandCoverLegend(box, legendCorner);
            box->update();
            pictures::KeepPictureChange(box, QStringLiteral("Land Cover"));
        }
    }
    EndTask();
}

} // namespace imagery
