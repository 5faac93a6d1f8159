// The network performance report as lines of coloured runs (see the header).
#include "link/NetworkReport.h"

#include "antenna/AntennaAiming.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ShownNumber.h"
#include "link/LinkState.h"
#include "network/NetParameterNames.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "platform/NativeNames.h"
#include "platform/ProgramFolder.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace radiolink {

namespace {

// Columns count from 1, as putAt takes them. A unit name of 20 characters ends right before the
// location, and one of 21 sends the location to the next line.
constexpr int kUnitLocationColumn = 21;
constexpr int kUnitElevationColumn = 66;
// Columns of the system table: name, power, loss, supplemental loss,
// threshold, antenna gain, antenna type.
constexpr int kSystemPowerColumn = 21;
constexpr int kSystemLossColumn = 31;
constexpr int kSystemSupplementalColumn = 37;
constexpr int kSystemThresholdColumn = 47;
constexpr int kSystemGainColumn = 57;
constexpr int kSystemAntennaColumn = 65;
// Names are cut to the 20 columns before the power column, so a long system name cannot push the
// rest of its row onto a second line.
constexpr int kSystemNameCharacters = 20;
// Member columns after the matrix, from kMatrixColumn + 3 (members + 1).
constexpr int kRoleOffset = 0;
// These offsets are added to the first column after the matrix, which moves right by 3 for each
// member of the net.
constexpr int kSystemOffset = 14;
constexpr int kHeightOffset = 34;
constexpr int kAzimuthOffset = 44;
// The system name has 20 columns up to the antenna height; 18 characters leave at least two blanks
// between them.
constexpr int kMemberSystemCharacters = 18;
// A direct entry of 50 is a margin of 0 dB: below it the link fails.
constexpr int kWorkingQuality = 50;
constexpr std::int32_t kInterferenceMode = 1;
// Statistics modes below this word the additional loss as city, the others as forest.
constexpr int kForestModeFrom = 200;
// Compared with the low byte of the topology word only, since values above 255 mark a net as shown
// on the maps.
constexpr int kStarLowByte = network::kStarNet;
// Azimuths are stored in tenths of a degree.
constexpr double kAzimuthTenthsPerDegree = 10;

// Lower case, because member antenna types are lowered before they are compared with it.
const QString kOmniAntenna = QStringLiteral("omni.ant");

// A single-precision value in its shortest decimal form, in the user's
// decimal point (50.06 as typed rather than its double expansion).
QString generalForm(float value) {
    return ShownNumber(double(value), 'g', 7);
}
QString generalForm(double value) {
    // 15 digits suit a double; the argument's own type picks the overload, so a float passed on as
    // a double would show its expansion.
    return ShownNumber(value, 'g', 15);
}

// Writes pieces into lines, placing pieces at character columns counted
// from 1 at the start of each line.
class ColumnWriter {
public:
    // Text without line breaks.
    void put(const QString& text, ReportInk ink = ReportInk::Black) {
        // An empty piece leaves no run behind, so the runs of a line always hold text.
        if (text.isEmpty()) return;
        ReportLine& line = m_lines.back();
        // Neighbouring pieces of one colour share a run. The blanks putAt pads with are black, so
        // two blue numbers with a gap between them make three runs.
        if (!line.runs.empty() && line.runs.back().ink == ink)
            line.runs.back().text += text;
        else
            line.runs.push_back({text, ink});
        m_length += int(text.size());
    }
    // Column 0 counts as column 1. A piece that cannot start at its column
    // on this line starts at it on the next.
    void putAt(int column, const QString& text, ReportInk ink = ReportInk::Black) {
        // With column 1 the next test breaks the line as soon as it holds any text, so putAt(0,
        // ...) means "at the start of a line" and adds no blank line when one has just begun.
        column = std::max(column, 1);
        // The next free column is m_length + 1. For column 21, a line of 20 characters takes the
        // piece directly, while one of 21 is broken and the new line gets 20 blanks first. The
        // break must come before the padding, which counts from the new length.
        if (m_length + 1 > column) lineBreak();
        if (m_length + 1 < column) put(QString(column - 1 - m_length, QLatin1Char(' ')));
        put(text, ink);
    }
    void lineBreak() {
        // The new line stays in the report even if nothing is put on it, so two breaks in a row
        // give one blank line.
        m_lines.emplace_back();
        m_length = 0;
    }
    void dashLine() { put(QString(kDashLineLength, QLatin1Char('-'))); }
    // Moves the lines out and leaves the writer without a current line, so this must be the last
    // call on it.
    std::vector<ReportLine> take() { return std::move(m_lines); }

private:
    // Starts with one empty line, so that put can use the last line without a check.
    std::vector<ReportLine> m_lines = std::vector<ReportLine>(1);
    // Characters on the last line; put and lineBreak keep it in step with the runs, which saves
    // putAt from adding them up.
    int m_length = 0;
};

bool unitEnabled(const network::UnitRecord& unit) { return (unit.flags & network::kUnitEnabled) != 0; }

const network::SystemRecord* systemOf(const network::NetworkState& s, int net, int unit) {
    // Two things can be missing: the number for this net and unit, or the system it names. Both
    // give null, which the caller prints as an empty name.
    const std::int16_t* number = s.systemNumber.at(net, unit);
    return number && s.systems.contains(*number) ? &s.systems[*number] : nullptr;
}
QString antennaTypeOf(const network::NetworkState& s, int net, int unit) {
    const std::int16_t* number = s.systemNumber.at(net, unit);
    if (!number) return QString();
    const network::SystemExtra* extra = s.systemExtras.at(*number);
    // Antenna data stored under a number without a system record counts as no type, and the caller
    // then prints no azimuth.
    return extra && s.systems.contains(*number) ? extra->antennaType : QString();
}

// The east-west extent of the map in km: its ground width at the centre
// latitude, size x (columns - 1) / (rows - 1), as the map geometry lays the
// grid out.
double mapWidth_km() {
    const terrain::MapState& map = terrain::state();
    const int columns = map.elevationGrid.columns();
    const int rows = map.elevationGrid.rows();
    // Fewer than two rows would divide by zero or less, so the north-south size stands in.
    // Otherwise a size of 50 km with 401 columns and 201 rows gives 50 x 400 / 200 = 100 km.
    if (rows < 2) return double(map.mapHeader.size);
    return double(map.mapHeader.size) * double(columns - 1) / double(rows - 1);
}

// Writes everything that precedes the nets and ends with the title of their section, so the calls
// of writeNet have to follow directly.
void writeGeneralPart(ColumnWriter& w, const QDateTime& at) {
    const network::NetworkState& s = network::state();
    const terrain::MapState& map = terrain::state();
    const auto& letters = coordinateState().HemisphereLetters;

    w.lineBreak();
    w.put(ProductTitle());
    w.lineBreak();
    w.put(QStringLiteral("Report generated at ") + at.toString(QStringLiteral("HH:mm:ss")) +
          QStringLiteral(" on ") + at.toString(QStringLiteral("MM-dd-yyyy")));
    w.lineBreak();
    // Expects to begin on an empty line and stops at the end of the lower dash line, so the caller
    // breaks the line before and after it.
    const auto section = [&w](const QString& title) {
        w.dashLine();
        w.lineBreak();
        w.put(title);
        w.lineBreak();
        w.dashLine();
    };
    section(QStringLiteral("General information"));
    w.lineBreak();
    // Paths as they are: on Linux another letter case names another file.
    // A path into an alias folder of this run is the real one, as the user
    // knows it: the report outlives the run.
    w.put(QStringLiteral("Net file      ") + platform::UserPath(s.ProjectFile));
    w.lineBreak();
    w.put(QStringLiteral("Map file      ") + platform::UserPath(map.MapFile));
    w.lineBreak();
    const float lat = map.mapHeader.lat;
    const float lon = map.mapHeader.lon;
    // FormatGridRef takes the longitude first, the reverse of the order in which the two angles
    // are printed.
    w.put(QStringLiteral("Map centre    ") + FormatLatDms(lat) + QLatin1Char(' ') + FormatLonDms(lon) +
          QLatin1Char(' ') + FormatGridRef(lon, lat));
    w.lineBreak();
    w.put(QStringLiteral("Map size      ") + FormatNumber(map.mapHeader.size, QStringLiteral("0.0 km ")) +
          letters[kNorth] + QLatin1Char('-') + letters[kSouth] + QStringLiteral(", ") +
          FormatNumber(mapWidth_km(), QStringLiteral("0.00 ")) + letters[kEast] + QLatin1Char('-') +
          letters[kWest]);
    w.lineBreak();
    section(QStringLiteral("Active units information"));

    w.lineBreak();
    w.put(QStringLiteral("Name"));
    w.putAt(kUnitLocationColumn, QStringLiteral("Location"));
    w.putAt(kUnitElevationColumn, QStringLiteral("Elevation"));
    w.lineBreak();
    for (int u = 1; u <= s.units.count(); ++u) {
        const network::UnitRecord& unit = s.units[u];
        // Only filled because GeoToGrid needs somewhere to write: its result decides whether the
        // unit is listed, and the elevation printed below is the one in the unit record.
        float column = 0, row = 0, elevation = 0;
        if (!unitEnabled(unit) ||
            !GeoToGrid(unit.longitude_deg, unit.latitude_deg, column, row, elevation, 0))
            continue;
        // Each row breaks the line before itself. Together with the break after the headings this
        // leaves a blank line under them, and the last row still needs a break before the next
        // section.
        w.lineBreak();
        w.put(unit.name.trimmed());
        w.putAt(kUnitLocationColumn, FormatLatDms(unit.latitude_deg) + QLatin1Char(' ') +
                                         FormatLonDms(unit.longitude_deg) + QLatin1Char(' ') +
                                         FormatGridRef(unit.longitude_deg, unit.latitude_deg));
        w.putAt(kUnitElevationColumn, FormatSigned(unit.elevation_m, QStringLiteral("0.0m")));
    }
    w.lineBreak();
    section(QStringLiteral("Systems"));

    w.lineBreak();
    w.put(QStringLiteral("Name"));
    w.putAt(kSystemPowerColumn, QStringLiteral("Pwr Tx"));
    w.putAt(kSystemLossColumn, QStringLiteral("Loss"));
    w.putAt(kSystemSupplementalColumn, QStringLiteral("Loss (+)"));
    w.putAt(kSystemThresholdColumn, QStringLiteral("Rx thr."));
    w.putAt(kSystemGainColumn, QStringLiteral("Ant. G."));
    w.putAt(kSystemAntennaColumn, QStringLiteral("Ant. Type"));
    w.lineBreak();
    // Every system is listed, whether or not a unit uses it. One without extra data shows a
    // supplemental loss of 0 and the omni antenna.
    for (int k = 1; k <= s.systems.count(); ++k) {
        const network::SystemRecord& system = s.systems[k];
        const network::SystemExtra* extra = s.systemExtras.at(k);
        w.lineBreak();
        w.put(system.name.text().left(kSystemNameCharacters));
        w.putAt(kSystemPowerColumn, FormatSigned(system.txPower_W, QStringLiteral("0.000W")));
        w.putAt(kSystemLossColumn, FormatSigned(system.lineLoss_dB, QStringLiteral("0.0dB")));
        w.putAt(kSystemSupplementalColumn,
                FormatNumber(extra ? extra->supplementalLoss_dBpm : 0.0f, QStringLiteral("0.000dB/m")));
        w.putAt(kSystemThresholdColumn, FormatSigned(system.rxThreshold_dBm, QStringLiteral("0.0dBm")));
        w.putAt(kSystemGainColumn, FormatSigned(system.antennaGain_dBi, QStringLiteral("0.0dBi")));
        const QString type = extra ? extra->antennaType : QString();
        w.putAt(kSystemAntennaColumn, type.isEmpty() ? kOmniAntenna : type);
    }
    w.lineBreak();
    section(QStringLiteral("Active nets information"));
    w.lineBreak();
}

// The radio parameters of a net, for the printer and the file.
void writeNetParameters(ColumnWriter& w, const network::NetRecord& net, double additionalLoss_percent) {
    w.lineBreak();
    w.put(network::PolarizationName(net.polarization) + QStringLiteral(" polarization"));
    w.lineBreak();
    w.put(QStringLiteral("Mode of variability is ") + network::VariabilityName(net.statisticsMode) + QStringLiteral(", at"));
    w.lineBreak();
    // The low two bits choose the percentages: 0 prints situations only, 1 or 2 adds time, 3 adds
    // time and locations. As 200 is a multiple of 4, a forest mode such as 203 still gives 3.
    const int variability = net.statisticsMode & 3;
    QString text;
    if (variability != 0) text += generalForm(net.timePercent) + QStringLiteral("% of time, ");
    if (variability == 3) text += generalForm(net.locationPercent) + QStringLiteral("% of locations, ");
    text += generalForm(net.situationPercent) + QStringLiteral("% of situations");
    // A net without an additional loss reaches this as 0 and gets no city or forest part.
    if (additionalLoss_percent > 0)
        text += QStringLiteral(", ") + generalForm(additionalLoss_percent) +
                (net.statisticsMode < kForestModeFrom ? QStringLiteral("% of city") : QStringLiteral("% of forest"));
    w.put(text);
    w.lineBreak();
    w.put(QStringLiteral("Refractivity= ") + generalForm(net.refractivity_N) + QStringLiteral(" N-units, conductivity= ") +
          generalForm(net.conductivity_Spm) + QStringLiteral(" S/m, permittivity= ") + generalForm(net.permittivity));
    w.lineBreak();
    w.put(network::ClimateName(net.climate) + QStringLiteral(" climate"));
}

// Member numbers and qualities as "00": whole numbers need no decimal
// point, so the texts are made once (a large network prints millions).
QString twoDigits(int value) {
    // Built on the first call and kept for the whole run.
    static const std::array<QString, 100> texts = [] {
        std::array<QString, 100> t;
        for (int i = 0; i < 100; ++i) t[std::size_t(i)] = QString::number(i).rightJustified(2, QLatin1Char('0'));
        return t;
    }();
    // The test guards the array index; other values, such as member number 100, are formatted one
    // by one.
    if (value >= 0 && value < 100) return texts[std::size_t(value)];
    return FormatNumber(value, QStringLiteral("00"));
}

// The cell of members (i, j) of the matrix: nothing for the diagonal and for
// a pair without a direct entry.
struct Cell {
    // Tells a cell to be left blank from one with text; writeNet places nothing for it, and the
    // padding of the next piece fills the gap.
    bool shown = false;
    QString text;
    ReportInk ink = ReportInk::Black;
};
Cell matrixCell(const LinkMatrix& matrix, int net, int unitI, int unitJ, ReportQuality quality, bool star) {
    if (unitI == unitJ) return {};
    const int direct = matrix.direct(net, unitI, unitJ);
    // Computed direct entries lie within 1..99, so 0 can only mean that the pair was not computed
    // in this net.
    if (direct == 0) return {};
    // The rebroadcast pass leaves star nets out, so their relay entries say nothing about resends
    // and the direct quality is shown instead.
    if (quality == ReportQuality::WithRebroadcast && !star) {
        const int relay = matrix.relay(net, unitI, unitJ);
        // A relay entry is 50 for a working direct link and one less per resend, so 49 means one
        // resend. With 0 no path was found, and the cell reads "00" in red.
        return {true, twoDigits(relay), relay != 0 ? ReportInk::Green : ReportInk::Red};
    }
    // 49 is a margin of -1 dB and red, 50 is 0 dB and green, the same limit as DirectLinkWorks.
    return {true, twoDigits(direct),
            direct < kWorkingQuality ? ReportInk::Red : ReportInk::Green};
}

// The azimuth of a member's directional antenna: the stored tenths of a
// degree, or the bearing toward the unit it is aimed at.
double memberAzimuth_deg(std::int16_t stored, std::int16_t unit) {
    // One stored number serves both cases: from kAimedAtUnit on, the excess is the number of the
    // unit aimed at.
    if (stored >= network::kAimedAtUnit) {
        double toward_deg = 0, back_deg = 0;
        coverage::GetUnitBearings(unit, std::int16_t(stored - network::kAimedAtUnit), toward_deg, back_deg);
        return toward_deg;
    }
    // The divisor is a double, so the tenths survive: 905 gives 90.5.
    return stored / kAzimuthTenthsPerDegree;
}

void writeNet(ColumnWriter& w, int k, const NetworkReportRequest& request) {
    // Not const, because the current topology is set below.
    network::NetworkState& s = network::state();
    const network::NetRecord& net = s.nets[k];

    // Filled in unit order. A member's place in this list, counted from 1, is the number that
    // labels both its row and its column.
    std::vector<std::int16_t> members;
    for (int u = 1; u <= s.units.count(); ++u) {
        const std::uint8_t* membership = s.membership.at(k, u);
        if (unitEnabled(s.units[u]) && membership && (*membership & network::kMemberBit))
            members.push_back(std::int16_t(u));
    }
    // A net without enabled members leaves no trace in the report, not even its name.
    if (members.empty()) return;

    // The order matters: NetRoleNames takes no argument, so the topology has to be in the state
    // before the call, and the role names are read from the state after it. The state keeps the
    // topology of the last net written.
    s.CurrentTopology = std::int16_t(net.topology & 255);
    const QString topologyName = network::NetRoleNames();
    const std::array<QString, 3> roleNames = s.RoleNames;
    const bool star = (net.topology & 255) == kStarLowByte;

    w.lineBreak();
    w.put(net.name.text());
    w.lineBreak();
    w.put(QStringLiteral("Topology ") + topologyName);
    w.lineBreak();
    QString frequency = FormatNumber(net.minFrequency_MHz, QStringLiteral("0.0 MHz"));
    if (net.maxFrequency_MHz != net.minFrequency_MHz)
        frequency += QStringLiteral(" to ") + FormatNumber(net.maxFrequency_MHz, QStringLiteral("0.0 MHz"));
    if (s.style.propagationMode == kInterferenceMode) frequency += QStringLiteral(" (interference mode <optimistic>)");
    w.put(frequency);
    // The window gets the short form, without the radio parameters.
    if (request.destination != ReportDestination::Window) {
        const double* additional = s.additionalLossPercent.at(k);
        writeNetParameters(w, net, additional ? *additional : 0.0);
    }
    w.lineBreak();
    w.lineBreak();
    w.put(QStringLiteral("Net members:"));
    w.putAt(kMatrixColumn, QStringLiteral("#"), ReportInk::Blue);

    const int n = int(members.size());
    // One column more than there are members, for the row numbers that stand under "#".
    const int m = n + 1;
    for (int i = 1; i <= n; ++i)
        w.putAt(kMatrixColumn + 3 * i, twoDigits(i), ReportInk::Blue);
    // With 4 members the row number stands at kMatrixColumn, the cells at +3 to +12, and the
    // member columns start at +15.
    const int after = kMatrixColumn + 3 * m;
    w.putAt(after + kRoleOffset, QStringLiteral("Role:"));
    w.putAt(after + kSystemOffset, QStringLiteral("System:"));
    w.putAt(after + kHeightOffset, QStringLiteral("Antenna:"));

    const LinkMatrix& matrix = state().linkMatrix;
    for (int i = 1; i <= n; ++i) {
        const std::int16_t unit = members[std::size_t(i - 1)];
        // Column 0 begins a new row, as the line before it holds text. A name that runs past
        // kMatrixColumn sends its number and cells to the following line.
        w.putAt(0, s.units[unit].name.text());
        w.putAt(kMatrixColumn, twoDigits(i), ReportInk::Blue);
        // Both halves of the matrix are printed, so a member's links can all be read along its own
        // row.
        for (int j = 1; j <= n; ++j) {
            const Cell cell = matrixCell(matrix, k, unit, members[std::size_t(j - 1)], request.quality, star);
            if (cell.shown) w.putAt(kMatrixColumn + 3 * j, cell.text, cell.ink);
        }
        // Roles 0..2 name themselves; a role of 3 has no name and prints
        // empty, so one odd membership byte does not lose the rest of the
        // report.
        const int role = s.membership(k, unit) & 3;
        w.putAt(after + kRoleOffset, role < 3 ? roleNames[std::size_t(role)] : QString(), ReportInk::Grey);
        const network::SystemRecord* system = systemOf(s, k, unit);
        w.putAt(after + kSystemOffset, system ? system->name.text().left(kMemberSystemCharacters) : QString(),
                ReportInk::Grey);
        w.putAt(after + kHeightOffset, FormatNumber(network::UnitAntennaHeight(std::int16_t(k), unit),
                                                    QStringLiteral("0.0m")),
                ReportInk::Grey);
        // Trimmed and lowered so that spelling does not matter. An omnidirectional antenna points
        // nowhere, so only other types get an azimuth.
        const QString type = antennaTypeOf(s, k, unit).trimmed().toLower();
        if (!type.isEmpty() && type != kOmniAntenna) {
            const double azimuth_deg = memberAzimuth_deg(s.antennaAzimuth(k, unit), unit);
            w.putAt(after + kAzimuthOffset, FormatNumber(azimuth_deg, QStringLiteral("0.0")) + DegreeSign(),
                    ReportInk::Grey);
        }
    }
    w.lineBreak();
    w.lineBreak();
    w.putAt(kMatrixColumn,
            request.quality == ReportQuality::DirectPaths ? QStringLiteral("Quality = 50 + signal margin in dB")
                                                          : QStringLiteral("Quality = 50 - number of resend"),
            ReportInk::Blue);
    w.lineBreak();
    // Leaves the writer on an empty line; the next net breaks once more before its name, which
    // puts two blank lines between nets.
    w.lineBreak();
}

} // namespace

QColor ReportInkColour(ReportInk ink) {
    switch (ink) {
    case ReportInk::Blue: return QColor(0, 0, 128);
    case ReportInk::Green: return QColor(0, 133, 0);
    case ReportInk::Red: return QColor(200, 0, 0);
    case ReportInk::Grey: return QColor(80, 80, 80);
    // Black leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case ReportInk::Black: break;
    }
    return QColor(0, 0, 0);
}

// Joins the runs without their colours; the padding is part of the runs, so the columns stay
// aligned in plain text.
QString ReportLine::text() const {
    QString out;
    for (const ReportRun& run : runs) out += run.text;
    return out;
}

NetworkReport BuildNetworkReport(const NetworkReportRequest& request) {
    NetworkReport report;
    const network::NetworkState& s = network::state();
    // Both ends of the range must exist. Otherwise the report comes back without lines and with
    // `made` unset, which tells it from a report whose nets had no members.
    if (!s.nets.contains(request.firstNet) || !s.nets.contains(request.lastNet)) return report;
    report.made = true;
    ColumnWriter w;
    // The general part belongs to a printed or filed report over several nets; a single net or the
    // window gets the nets alone.
    if (request.firstNet != request.lastNet && request.destination != ReportDestination::Window)
        writeGeneralPart(w, request.generatedAt.isValid() ? request.generatedAt : QDateTime::currentDateTime());
    // Runs upward only, so a first net above the last one writes no nets.
    for (int k = request.firstNet; k <= request.lastNet; ++k) writeNet(w, k, request);
    report.lines = w.take();
    return report;
}

QByteArray NetworkReportFileBytes(const NetworkReport& report) {
    QString text;
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        // Line ends go between lines, so none follows the last one.
        if (i > 0) text += QStringLiteral("\r\n");
        text += report.lines[i].text();
    }
    return platform::TextFileForPeople(text);
}

QString NetworkReportFilePath() { return platform::ProgramFile(QStringLiteral("report.txt")); }

bool WriteNetworkReportFile(const NetworkReport& report, const QString& path, QString* error) {
    // The whole text is assembled in memory before the write begins; the outcome and the error
    // text are those of WriteFileSafely.
    return platform::WriteFileSafely(path, NetworkReportFileBytes(report), error);
}

} // namespace radiolink
