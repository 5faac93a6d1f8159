#pragma once
// The network performance report: for each net the members, their roles,
// systems and antennas, and the member-by-member matrix of link qualities
// that the last ComputeNetworkLinks left in the link matrix; for the printer
// and the report file also a general part (network and map files, the map,
// the active units, the systems) and each net's radio parameters.
//
// The report is built once as lines of coloured runs laid out in character
// columns; the report window draws them in colour, the printer prints them
// in a fixed-pitch font and the file takes their text. The report computes
// nothing and changes neither the link matrix nor the network (it only sets
// the network's CurrentTopology and RoleNames, as NetRoleNames does).
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace radiolink {

enum class ReportDestination : std::int16_t { Window = 0, Printer = 1, File = 2 };

// The quality option of the matrix.
enum class ReportQuality : std::int16_t { DirectPaths = 0, WithRebroadcast = 1 };

// Inks of the report window; the printer and the file print black.
enum class ReportInk : std::uint8_t { Black, Blue, Green, Red, Grey };
QColor ReportInkColour(ReportInk ink);

struct ReportRun {
    QString text;
    ReportInk ink = ReportInk::Black;
};

// One line of the report; its runs start at column 1 and follow each other
// (spaces that place a piece at its column are black runs of their own).
struct ReportLine {
    std::vector<ReportRun> runs;
    QString text() const;
};

// Where the report goes decides what it holds: the general part and the nets'
// radio parameters only go to the printer and the file, the general part only
// when more than one net is reported.
struct NetworkReportRequest {
    std::int16_t firstNet = 1;   // 1-based net indices
    std::int16_t lastNet = 1;
    ReportQuality quality = ReportQuality::WithRebroadcast;
    ReportDestination destination = ReportDestination::Window;
    QDateTime generatedAt;       // "Report generated at"; now when not valid
};

struct NetworkReport {
    // False when the net range lies outside the net table: nothing is output.
    bool made = false;
    // The last line is what follows the last line break (empty after the
    // closing line break of the last net).
    std::vector<ReportLine> lines;
};

// Columns of the member matrix: member j's cell and column head stand at
// kMatrixColumn + 3 j, the member numbers at the start of the rows at
// kMatrixColumn.
inline constexpr int kMatrixColumn = 28;
// Characters of a dash line of the general part.
inline constexpr int kDashLineLength = 75;

NetworkReport BuildNetworkReport(const NetworkReportRequest& request);

// The file's bytes: the UTF-8 byte-order mark, then the lines in UTF-8
// separated by CR LF.
QByteArray NetworkReportFileBytes(const NetworkReport& report);

// report.txt in the program folder.
QString NetworkReportFilePath();

// Saves the report (through WriteFileSafely, so a failed write leaves the old
// file). On failure returns false with "<path>: <reason>" in *error.
bool WriteNetworkReportFile(const NetworkReport& report, const QString& path, QString* error);

} // namespace radiolink
