#include "coordinates/GridSystems.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/Settings.h"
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

bool fitsRowOffset(double value) {
    return std::isfinite(value) && value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

GridDefinition ReadGridDefinition(const QString& path) {
    GridDefinition def;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        def.error = path + QStringLiteral(": ") + file.errorString();
        return def;
    }
    auto missing = [&](int line) {
        def.error = path + QStringLiteral(": line %1 is missing").arg(line);
        return def;
    };
    if (file.atEnd()) return missing(1);
    def.displayName = ReadTextLine(file);
    if (file.atEnd()) return missing(2);
    def.grid.SemiMajorAxis = lineNumber(ReadTextLine(file));
    if (file.atEnd()) return missing(3);
    def.grid.SemiMinorAxis = lineNumber(ReadTextLine(file));
    if (file.atEnd()) return missing(4);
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
