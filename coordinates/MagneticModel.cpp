// The main-field model: reading its coefficient file and evaluating it.
//
// Sources:
//   [WMM]  Chulliat et al., The US/UK World Magnetic Model for 2025-2030:
//          Technical Report, NOAA NCEI / British Geological Survey, 2025;
//          section "Model equations" (the equation numbers below are its own).
//   [WGS]  NIMA TR8350.2, Department of Defense World Geodetic System 1984.
//
// Notation: phi geodetic latitude, phiC geocentric latitude, lambda
// longitude, r geocentric radius, a the magnetic reference radius; P(n, m)
// the Schmidt semi-normalised associated Legendre function of sin(phiC),
// dP(n, m) its derivative with respect to the colatitude, Q(n, m) = P(n, m)
// / cos(phiC) for m >= 1 (it keeps the east component finite at the poles).
#include "coordinates/MagneticModel.h"

#include "core/ArgText.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QList>

#include <cmath>
#include <limits>
#include <numbers>

namespace coords {

namespace {

// [WGS] semi-major axis and flattening of the ellipsoid the model's
// geodetic coordinates refer to.
constexpr double kWgs84SemiMajorAxis_m = 6378137.0;
constexpr double kWgs84Flattening = 1.0 / 298.257223563;
// [WMM] geomagnetic reference radius a.
constexpr double kReferenceRadius_m = 6371200.0;

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// A WMM file is about 5 kB; degree kMagneticModelMaxDegree takes some 300 kB.
constexpr qint64 kMaxFileSize_bytes = 1 << 20;
// Epochs outside these years are a damaged header rather than a model.
constexpr double kEarliestEpoch_yr = 1900.0;
constexpr double kLatestEpoch_yr = 2200.0;
// The end line: nothing but 9s, at least this many.
constexpr int kEndLineMinNines = 10;
// How much of a bad line an error quotes.
constexpr int kQuotedLineMax_chars = 60;

QString quoted(const QByteArray& line) {
    QString text = QString::fromLatin1(line.left(kQuotedLineMax_chars));
    if (line.size() > kQuotedLineMax_chars) text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString lineError(const QString& path, int line, const QString& expected, const QString& found) {
    return path + QStringLiteral(": line %1: expected %2, found %3").arg(ArgText(line), expected, found);
}

bool isEndLine(const QByteArray& line) {
    if (line.size() < kEndLineMinNines) return false;
    for (const char c : line)
        if (c != '9') return false;
    return true;
}

std::optional<double> number(const QByteArray& token) {
    bool ok = false;
    const double v = token.toDouble(&ok);   // always "." as the decimal point
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> integer(const QByteArray& token) {
    bool ok = false;
    const int v = token.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

} // namespace

MagneticModelRead ReadMagneticModel(const QString& path) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty())
        return {std::nullopt, path + QStringLiteral(": ") + refused};
    if (file.size() > kMaxFileSize_bytes)
        return {std::nullopt, path + QStringLiteral(": expected a coefficient file of at most %1 bytes, found %2 bytes")
                                         .arg(ArgText(kMaxFileSize_bytes), ArgText(file.size()))};
    return ParseMagneticModel(file.readAll(), path);
}

MagneticModelRead ParseMagneticModel(const QByteArray& text, const QString& path) {
    // A coefficient file saved by an editor may begin with the UTF-8
    // byte-order mark.
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    const QList<QByteArray> lines = (text.startsWith(kUtf8Mark) ? text.mid(kUtf8Mark.size()) : text).split('\n');
    MagneticModelRead out;

    // Header: epoch and name (the release date after them is not needed).
    const QByteArray header = lines.value(0).simplified();
    const QList<QByteArray> head = header.split(' ');
    const std::optional<double> epoch = head.size() >= 2 ? number(head[0]) : std::nullopt;
    if (!epoch || *epoch < kEarliestEpoch_yr || *epoch > kLatestEpoch_yr) {
        out.error = lineError(path, 1,
                              QStringLiteral("the epoch year (%1 to %2) and the model name, as \"2025.0 WMM-2025\"")
                                  .arg(ArgText(kEarliestEpoch_yr), ArgText(kLatestEpoch_yr)),
                              quoted(header));
        return out;
    }

    MagneticModel model;
    model.name = QString::fromLatin1(head[1]);
    model.epoch_yr = *epoch;
    const std::size_t tableSize = MagneticModel::index(kMagneticModelMaxDegree, kMagneticModelMaxDegree) + 1;
    model.g_nT.assign(tableSize, 0.0);
    model.h_nT.assign(tableSize, 0.0);
    model.gRate_nTPerYr.assign(tableSize, 0.0);
    model.hRate_nTPerYr.assign(tableSize, 0.0);
    std::vector<bool> given(tableSize, false);

    int endLine = 0;
    for (int i = 1; i < lines.size() && endLine == 0; ++i) {
        const int lineNo = i + 1;
        const QByteArray line = lines[i].simplified();   // also drops the CR of CR LF files
        if (line.isEmpty()) continue;
        if (isEndLine(line)) {
            endLine = lineNo;
            break;
        }
        const QList<QByteArray> t = line.split(' ');
        const QString layout = QStringLiteral("\"n m g h gdot hdot\" (degree, order, two coefficients and their rates)");
        if (t.size() != 6) {
            out.error = lineError(path, lineNo, layout, quoted(line));
            return out;
        }
        const std::optional<int> n = integer(t[0]);
        const std::optional<int> m = integer(t[1]);
        if (!n || *n < 1 || *n > kMagneticModelMaxDegree) {
            out.error = lineError(path, lineNo, QStringLiteral("a degree n of 1 to %1").arg(kMagneticModelMaxDegree),
                                  quoted(t[0]));
            return out;
        }
        if (!m || *m < 0 || *m > *n) {
            out.error = lineError(path, lineNo, QStringLiteral("an order m of 0 to the degree %1").arg(*n), quoted(t[1]));
            return out;
        }
        double values[4];
        for (int k = 0; k < 4; ++k) {
            const std::optional<double> v = number(t[2 + k]);
            if (!v || std::fabs(*v) > kMagneticCoefficientLimit_nT) {
                out.error = lineError(path, lineNo,
                                      QStringLiteral("a coefficient of at most %1 nT (or nT per year) in size")
                                          .arg(kMagneticCoefficientLimit_nT, 0, 'f', 0),
                                      quoted(t[2 + k]));
                return out;
            }
            values[k] = *v;
        }
        const std::size_t at = MagneticModel::index(*n, *m);
        if (given[at]) {
            out.error = lineError(path, lineNo,
                                  QStringLiteral("each degree and order once, but degree %1 order %2 is given again")
                                      .arg(ArgText(*n), ArgText(*m)),
                                  quoted(line));
            return out;
        }
        given[at] = true;
        model.g_nT[at] = values[0];
        model.h_nT[at] = values[1];
        model.gRate_nTPerYr[at] = values[2];
        model.hRate_nTPerYr[at] = values[3];
        model.maxDegree = std::max(model.maxDegree, *n);
    }

    // A file cut short (a broken download) has no end line.
    if (endLine == 0) {
        out.error = lineError(path, int(lines.size()), QStringLiteral("a line of 9s after the coefficients"),
                              QStringLiteral("the end of the file"));
        return out;
    }
    if (model.maxDegree == 0) {
        out.error = lineError(path, endLine, QStringLiteral("coefficient lines before the line of 9s"),
                              QStringLiteral("none"));
        return out;
    }
    for (int n = 1; n <= model.maxDegree; ++n)
        for (int m = 0; m <= n; ++m)
            if (!given[MagneticModel::index(n, m)]) {
                out.error = lineError(path, endLine,
                                      QStringLiteral("every degree and order up to degree %1 before the line of 9s")
                                          .arg(model.maxDegree),
                                      QStringLiteral("degree %1 order %2 missing").arg(ArgText(n), ArgText(m)));
                return out;
            }

    const std::size_t used = MagneticModel::index(model.maxDegree, model.maxDegree) + 1;
    for (std::vector<double>* v : {&model.g_nT, &model.h_nT, &model.gRate_nTPerYr, &model.hRate_nTPerYr}) {
        v->resize(used);
        v->shrink_to_fit();
    }
    out.model = std::move(model);
    return out;
}

MagneticField EvaluateMagneticField(const MagneticModel& model, const MagneticPoint& point) {
    const int nMax = model.maxDegree;

    // [WMM eq. 7] Geodetic to geocentric spherical coordinates.
    const double phi_rad = point.latitude_deg * kRadPerDeg;
    const double lambda_rad = point.longitude_deg * kRadPerDeg;
    const double sinPhi = std::sin(phi_rad);
    const double cosPhi = std::cos(phi_rad);
    const double e2 = kWgs84Flattening * (2.0 - kWgs84Flattening);
    const double rc_m = kWgs84SemiMajorAxis_m / std::sqrt(1.0 - e2 * sinPhi * sinPhi);   // prime vertical radius
    const double p_m = (rc_m + point.height_m) * cosPhi;
    const double z_m = (rc_m * (1.0 - e2) + point.height_m) * sinPhi;
    const double r_m = std::hypot(p_m, z_m);
    const double phiC_rad = std::atan2(z_m, p_m);
    const double mu = std::sin(phiC_rad);    // cosine of the colatitude
    const double s = std::cos(phiC_rad);     // sine of the colatitude, >= 0

    // [WMM eqs. 11-12] Schmidt semi-normalised P(n, m)(mu), by the three-term
    // recursions in n for each order m, seeded by the sectoral terms; dP and
    // Q follow the same recursions differentiated or divided by s.
    const std::size_t count = MagneticModel::index(nMax, nMax) + 1;
    std::vector<double> P(count, 0.0), dP(count, 0.0), Q(count, 0.0);
    const auto at = [](int n, int m) { return MagneticModel::index(n, m); };
    P[0] = 1.0;
    for (int m = 0; m <= nMax; ++m) {
        if (m >= 1) {
            // P(m, m) = c s P(m-1, m-1), c = sqrt((2m - 1) / 2m), 1 for m = 1.
            const double c = m == 1 ? 1.0 : std::sqrt((2.0 * m - 1.0) / (2.0 * m));
            const double prev = P[at(m - 1, m - 1)];
            P[at(m, m)] = c * s * prev;
            dP[at(m, m)] = c * (mu * prev + s * dP[at(m - 1, m - 1)]);
            Q[at(m, m)] = c * prev;
        }
        if (m + 1 <= nMax) {
            // P(m+1, m) = sqrt(2m + 1) mu P(m, m).
            const double k = std::sqrt(2.0 * m + 1.0);
            P[at(m + 1, m)] = k * mu * P[at(m, m)];
            dP[at(m + 1, m)] = k * (mu * dP[at(m, m)] - s * P[at(m, m)]);
            Q[at(m + 1, m)] = k * mu * Q[at(m, m)];
        }
        for (int n = m + 2; n <= nMax; ++n) {
            // sqrt(n^2 - m^2) P(n, m) = (2n - 1) mu P(n-1, m) - sqrt((n-1)^2 - m^2) P(n-2, m).
            const double a = 2.0 * n - 1.0;
            const double b = std::sqrt(double((n - 1) * (n - 1) - m * m));
            const double c = std::sqrt(double(n * n - m * m));
            const std::size_t n1 = at(n - 1, m), n2 = at(n - 2, m);
            P[at(n, m)] = (a * mu * P[n1] - b * P[n2]) / c;
            dP[at(n, m)] = (a * (mu * dP[n1] - s * P[n1]) - b * dP[n2]) / c;
            Q[at(n, m)] = (a * mu * Q[n1] - b * Q[n2]) / c;
        }
    }

    // [WMM eq. 9] Coefficients at the date; [WMM eq. 10] the field in
    // geocentric north, east and down components. With dP the derivative in
    // colatitude, -dP/dphiC = dP.
    const double dt_yr = point.decimalYear - model.epoch_yr;
    const double ratio = kReferenceRadius_m / r_m;
    double north_nT = 0, east_nT = 0, down_nT = 0;
    double radial = ratio * ratio;   // (a/r)^(n+2) with n = 0
    for (int n = 1; n <= nMax; ++n) {
        radial *= ratio;
        for (int m = 0; m <= n; ++m) {
            const std::size_t i = at(n, m);
            const double g = model.g_nT[i] + dt_yr * model.gRate_nTPerYr[i];
            const double h = model.h_nT[i] + dt_yr * model.hRate_nTPerYr[i];
            const double cosM = std::cos(m * lambda_rad);
            const double sinM = std::sin(m * lambda_rad);
            const double inPhase = g * cosM + h * sinM;
            north_nT += radial * inPhase * dP[i];
            if (m >= 1) east_nT += radial * m * (g * sinM - h * cosM) * Q[i];
            down_nT -= radial * (n + 1) * inPhase * P[i];
        }
    }

    // [WMM eq. 17] Rotate into the geodetic frame (about the east axis by the
    // difference of the two latitudes).
    const double psi_rad = phiC_rad - phi_rad;
    MagneticField f;
    f.north_nT = north_nT * std::cos(psi_rad) - down_nT * std::sin(psi_rad);
    f.east_nT = east_nT;
    f.down_nT = north_nT * std::sin(psi_rad) + down_nT * std::cos(psi_rad);
    // [WMM eq. 19] Derived elements.
    f.horizontal_nT = std::hypot(f.north_nT, f.east_nT);
    f.total_nT = std::hypot(f.horizontal_nT, f.down_nT);
    f.declination_deg = std::atan2(f.east_nT, f.north_nT) / kRadPerDeg;
    f.inclination_deg = std::atan2(f.down_nT, f.horizontal_nT) / kRadPerDeg;
    return f;
}

double DecimalYear(const QDate& date) {
    return date.year() + double(date.dayOfYear() - 1) / date.daysInYear();
}

namespace {

struct LoadedModel {
    QString path;
    MagneticModelRead read;
    bool loaded = false;
};

LoadedModel& loadedModel() {
    static LoadedModel model;
    return model;
}

} // namespace

QString MagneticModelFile() { return platform::ProgramFile(QStringLiteral("WMM.COF")); }

const MagneticModelRead& ProgramMagneticModel() {
    LoadedModel& m = loadedModel();
    const QString path = MagneticModelFile();
    // A new program folder (tests move it) brings its own file.
    if (!m.loaded || m.path != path) {
        m.path = path;
        m.read = ReadMagneticModel(path);
        m.loaded = true;
    }
    return m.read;
}

void ReloadMagneticModel() { loadedModel().loaded = false; }

QString MagneticModelProblem() { return ProgramMagneticModel().error; }

} // namespace coords
