/*
 * Computes what observation views and flights need without a window: antenna elevations, frame
 * counts and names, distances, playback intervals, and the library call that renders a view. For a
 * flight, the distance from GroundDistance_m goes into FlightFrameCount, and each position is
 * rendered with RenderObservation. ReadFlightFrame checks a saved frame when it is read back.
 */
#include "views/Observation.h"

#include "coordinates/GeoPoint.h"
#include "core/ArgText.h"
#include "core/ComputationLibrary.h"
#include "vltdlx32/vltdlx32.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

// Near the observer the library samples every half cell.
constexpr float kNearStep_cells = 0.5f;
constexpr double kLeastRate_fps = 0.1, kLargestRate_fps = 10.0;

std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

} // namespace

ObservationState& observationState() {
    static ObservationState s;
    return s;
}

float AntennaElevation(float height_m, float ground_m, float fixElevThreshold_m) {
    if (fixElevThreshold_m != 0 && height_m >= fixElevThreshold_m) return height_m;
    return height_m + ground_m;
}

std::int64_t FlightFrameCount(float framesPerSecond, double length_m, float speed) {
    const double frames = double(framesPerSecond) * length_m / double(std::max(kLeastFlightSpeed_mps, speed));
    if (!std::isfinite(frames) || frames <= 0) return 0;
    // The cap keeps the conversion to a 64-bit integer in range. At 3 frames per second, 10000 m
    // flown at 500 m/s make 60 frames.
    return std::int64_t(std::nearbyint(std::min(frames, 1e12)));
}

QString FlightFrameName(int frame) {
    return QStringLiteral("flig%1.bmp").arg(frame, 4, 10, QLatin1Char('0'));
}

double GroundDistance_m(double lon1, double lat1, double lon2, double lat2) {
    // Haversine on the sphere every distance of the program uses.
    const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad;
    // The longitude difference needs no wrapping, since the squared sine of its half repeats every
    // 360 degrees: 179 to -179 counts as 2 degrees.
    const double dp = p2 - p1, dl = (lon2 - lon1) * kDegToRad;
    const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can lift the root just above 1, where asin would give NaN.
    return 2 * kEarthRadius_km * 1000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

// Bytes an uncompressed BMP needs after its headers: rows padded to 4 bytes.
// The picture reader fills a short file's missing rows with black, so a
// frame cut short is found here.
bool bmpComplete(const QByteArray& b) {
    // The last field read below is the four-byte compression at offset 30, so 34 bytes must be
    // there before any is read.
    constexpr int kHeaderEnd = 34;
    if (b.size() < kHeaderEnd) return false;
    auto u32 = [&](int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
               quint32(quint8(b[at + 3])) << 24;
    };
    const qint64 declared = u32(2);
    const qint64 offset = u32(10);
    const qint64 width = qint32(u32(18)), height = qint32(u32(22));
    const qint64 bits = quint32(quint8(b[28])) | quint32(quint8(b[29])) << 8;
    const qint64 compression = u32(30);
    // Far beyond any frame: refused before the sums below could overflow.
    constexpr qint64 kLargestSide_px = 65535;
    if (width < 1 || width > kLargestSide_px || height < -kLargestSide_px || height > kLargestSide_px) return false;
    // Rounded up to whole 32-bit words: 321 pixels of 24 bits take 963 bytes and are stored as
    // 964.
    const qint64 rowBytes = (bits * width + 31) / 32 * 4;
    // A negative height means rows stored from the top, so its size counts. Compressed rows have
    // no length to foretell, which leaves only the declared size to check.
    const qint64 needed = compression == 0 ? offset + rowBytes * (height < 0 ? -height : height) : 0;
    return b.size() >= declared && b.size() >= needed;
}

} // namespace

QString ReadFlightFrame(const QByteArray& bytes, QImage& image) {
    if (!bytes.startsWith("BM")) return QStringLiteral("not a BMP picture");
    if (!bmpComplete(bytes)) return QStringLiteral("the file is cut short");
    if (!image.loadFromData(bytes, "BMP")) return QStringLiteral("not a readable BMP picture");
    // A picture of the wrong size has already been loaded into image by now, so image counts only
    // when the returned text is empty.
    if (image.size() != QSize(kFrameWidth_px, kFrameHeight_px))
        return QStringLiteral("%1 x %2 pixels instead of %3 x %4")
            .arg(ArgText(image.width()), ArgText(image.height()), ArgText(kFrameWidth_px), ArgText(kFrameHeight_px));
    return QString();
}

double FlightInterval_s(double rate) {
    if (!std::isfinite(rate)) rate = kLeastRate_fps;
    return 1.0 / std::min(kLargestRate_fps, std::max(kLeastRate_fps, rate));
}

ViewColours NormalViewColours() { return {rgb(166, 202, 240), rgb(20, 100, 20), 0}; }
// The two eyes' colours share no channel, so a stereo view can combine both pictures with a
// bitwise OR.
ViewColours LeftEyeColours() { return {rgb(200, 0, 0), rgb(50, 0, 0), rgb(255, 0, 0)}; }
ViewColours RightEyeColours() { return {rgb(0, 200, 200), rgb(0, 50, 50), rgb(0, 255, 255)}; }

std::optional<std::int32_t> RenderObservation(terrain::ElevationGrid& grid, const PixelArray& source,
                                              PixelArray& target, const ViewRequest& v, QString* error) {
    auto* draw = complib::Function<decltype(drawpic3D)>("drawpic3D", error);
    if (!draw) return std::nullopt;
    // Tested before row(1) is taken from either array; the error text is written only when the
    // caller passed a place for it.
    if (source.width() < 1 || source.height() < 1 || target.width() < 1 || target.height() < 1) {
        if (error) *error = QStringLiteral("empty picture");
        return std::nullopt;
    }
    const vlt_grid_i16 g = terrain::LibraryGrid(grid);
    const float fov_rad = float(double(v.fieldOfView_deg) * kPi / 180.0);
    const std::int32_t row =
        draw(&g, source.row(1), source.width(), source.height(), source.width() * 4, target.row(1), target.width(),
             target.height(), target.width() * 4, v.mapSize_km, fov_rad, kNearStep_cells, v.ox, v.oy, v.oElev_m, v.tx,
             v.ty, v.tElev_m, v.colours.c1, v.colours.c2, v.colours.c3);
    return row;
}

} // namespace views
