#include "coordinates/GridSystems.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// The leading decimal number of a line, "," taken as the decimal point.
double lineNumber(QString text) {
    FixDecimalPoint(text);
    return LeadingNumber(text);
}

// Every ellipsoid of the earth a grid is drawn on has axes within these
// (Everest 1830: b = 6 356 075 m; International 1924: a = 6 378 388 m;
// spheres of 6 367 000 or 6 371 000 m), so an axis outside them is a wrong
// unit or a damaged file. Checked where the file is read: an axis such as
// 1e30 would overflow the grid letter arithmetic of every reference.
constexpr double kMinEarthAxis_m = 6'300'000;
constexpr double kMaxEarthAxis_m = 6'400'000;

bool earthAxis(double axis_m) { return axis_m >= kMinEarthAxis_m && axis_m <= kMaxEarthAxis_m; }

QString metres(double v) { return QString::number(v, 'g', 12); }

bool fitsRowOffset(double value) {
    return std::isfinite(value) && value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

GridDefinition ReadGridDefinition(const QString& path) {
    GridDefinition def;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        def.error = path + QStringLiteral(": ") + refused;
        return def;
    }
    auto missing = [&](int line) {
        def.error = path + QStringLiteral(": line %1 is missing").arg(line);
        return def;
    };
    if (!TextLinesLeft(file)) return missing(1);
    def.displayName = ReadTextLine(file);
    // A refused axis takes nothing of the file into force: both axes keep
    // their reset values. The value is shown as the line writes it ("1e999"
    // reads as 0).
    auto refused = [&](int line, const QString& expected, const QString& found) {
        def.grid = GridParameters{};
        def.error = path + QStringLiteral(": line %1: expected %2, found \"%3\"")
                               .arg(ArgText(line), expected, found.trimmed());
        return def;
    };
    if (!TextLinesLeft(file)) return missing(2);
    const QString line2 = ReadTextLine(file);
    def.grid.SemiMajorAxis = lineNumber(line2);
    // 0 stays what it always was: a grid without an ellipsoid, whose derived
    // values keep their previous ones and whose references are read on the
    // reset ellipsoid (ParseUtmMgrs).
    if (def.grid.SemiMajorAxis != 0 && !earthAxis(def.grid.SemiMajorAxis))
        return refused(
            2, QStringLiteral("a semi-major axis of %1 to %2 m").arg(metres(kMinEarthAxis_m), metres(kMaxEarthAxis_m)),
            line2);
    if (!TextLinesLeft(file)) return missing(3);
    const QString line3 = ReadTextLine(file);
    def.grid.SemiMinorAxis = lineNumber(line3);
    const double a = def.grid.SemiMajorAxis;
    const double maxMinor_m = a == 0 ? kMaxEarthAxis_m : a;
    if (!(earthAxis(def.grid.SemiMinorAxis) && def.grid.SemiMinorAxis <= maxMinor_m))
        return refused(3,
                       QStringLiteral("a semi-minor axis of %1 to %2 m%3")
                           .arg(metres(kMinEarthAxis_m), metres(maxMinor_m),
                                a == 0 ? QString() : QStringLiteral(" (at most the semi-major axis)")),
                       line3);
    if (!TextLinesLeft(file)) return missing(4);
    QString line4 = ReadTextLine(file);
    FixDecimalPoint(line4);

    const qsizetype tab = line4.indexOf(QLatin1Char('\t'));
    double rowOffset = 0;
    if (tab < 0) {
        rowOffset = LeadingNumber(line4);
    } else {
        // The TAB form: the row offset must be a number; the offsets are the
        // leading numbers of the two fields after it (0 when missing).
        if (!ConvertSettingNumber(line4.left(tab).trimmed(), rowOffset)) {
            def.error = path + QStringLiteral(": line 4: the row offset is no number");
            return def;
        }
        const QString rest = line4.mid(tab + 1);
        const qsizetype tab2 = rest.indexOf(QLatin1Char('\t'));
        if (tab2 >= 0) {
            def.grid.FalseEasting = LeadingNumber(rest.left(tab2));
            def.grid.FalseNorthing = LeadingNumber(rest.mid(tab2 + 1));
        }
    }
    if (!fitsRowOffset(rowOffset)) {
        def.error = path + QStringLiteral(": line 4: the row offset is out of range");
        return def;
    }
    def.grid.GridRowOffset = std::int16_t(std::nearbyint(rowOffset));
    def.complete = true;
    return def;
}

void SetGridSystem(QString& name) {
    if (name.isEmpty()) name = QStringLiteral("QRA");
    CoordinateState& st = coordinateState();
    GridParameters grid = ResetGridParameters();

    if (name == QLatin1String("QRA") || name == QLatin1String("UTM") ||
        name == QLatin1String("MGRS")) {
        st.GridSystem = name;
        if (name == QLatin1String("MGRS")) grid.GridRowOffset = kMgrsRowOffset;
    } else {
        GridDefinition def = ReadGridDefinition(platform::ProgramFile(name));
        // What was read stays in force even when the file fell short.
        grid.SemiMajorAxis = def.grid.SemiMajorAxis;
        grid.SemiMinorAxis = def.grid.SemiMinorAxis;
        if (def.complete) {
            grid.GridRowOffset = def.grid.GridRowOffset;
            grid.FalseEasting = def.grid.FalseEasting;
            grid.FalseNorthing = def.grid.FalseNorthing;
        }
        st.GridSystem = def.complete ? def.displayName : QStringLiteral("QRA");
    }
    // Derived values start from the previous ones: one that cannot be
    // computed from these axes keeps its last value.
    grid.e2 = st.grid.e2;
    grid.ep2 = st.grid.ep2;
    grid.n = st.grid.n;
    grid.arcA = st.grid.arcA;
    grid.arcB = st.grid.arcB;
    grid.arcC = st.grid.arcC;
    grid.arcD = st.grid.arcD;
    grid.arcE = st.grid.arcE;
    ComputeDerivedValues(grid);
    st.grid = grid;
}

void SetGridSystem(const QString& name) {
    QString copy = name;
    SetGridSystem(copy);
}
