// The path viewer's radio path file reader on any bytes: a refusal names the
// file and hands back the earlier profile untouched; what it reads is drawn
// whole, and the renderer and the cursor draw it without a finding.
#include "fuzz/FuzzSupport.h"
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/ProfileCursor.h"
#include "pathviewer/RadioPathReader.h"

#include <QFont>

#include <algorithm>

using namespace pathviewer;

namespace {

void writeSeeds(const QString& folder) {
    QByteArray file = "Velatra for Linux\r\nVersion 1.0\r\nStart\r\nHill\r\n10.000\r\nValley\r\n20.000\r\n"
                      "0.150000\r\n1.333316759\r\n";
    for (int i = 0; i <= 20; ++i)
        file += QByteArray::number(i * 0.25, 'f', 3) + "\t" + QByteArray::number(100 + 7 * (i % 5), 'f', 1) + "\t " +
                QByteArray::number(i % 15) + " \t " + QByteArray::number(i % 3 * 10) + " \t080.0\r\n";
    fuzz::WriteSeed(folder, QStringLiteral("short.txt"), file);
    fuzz::WriteSeed(folder, QStringLiteral("lf.txt"), QByteArray(file).replace("\r\n", "\n"));
    fuzz::WriteSeed(folder, QStringLiteral("no net.txt"), QByteArray(file).replace("0.150000", "0"));
    // Two points and no frequency: nothing is drawn, and the plot says so.
    const QList<QByteArray> lines = QByteArray(file).replace("0.150000", "0").split('\n');
    fuzz::WriteSeed(folder, QStringLiteral("two points no net.txt"), lines.mid(0, 11).join('\n') + "\n");
    // The literal is split after \xB3: a hex escape runs on through every
    // hex digit, so "\xB3d" would be one (too large) escape.
    fuzz::WriteSeed(folder, QStringLiteral("utf8.txt"),
                    QByteArray(file).replace("Hill", "\xC5\x81\xC3\xB3" "d\xC5\xBA").replace("Valley", "M\xFCnster"));
    fuzz::WriteSeed(folder, QStringLiteral("out of range.txt"), QByteArray(file).replace("20.000", "1e309"));
    fuzz::WriteSeed(folder, QStringLiteral("nodata.txt"),
                    "start\rA\r1\rB\r2\r0\r-1\r0\tNODATA\t0\t0\r1,5\t1,5\t2.5\t0\r3\t1e30\t3\t5\t\t\r");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"radio_path_file", writeSeeds, true});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("fuzzed path.txt"), data, size);
    PathViewerProfile before;
    before.SiteName = {QStringLiteral("Before A"), QStringLiteral("Before B")};
    before.PointDistance[2] = 3;
    const RadioPathReadResult r = ReadRadioPathFile(path, before);
    // The same bytes from memory read alike.
    const RadioPathReadResult fromBytes =
        ParseRadioPath(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), path, before);
    fuzz::Check(fromBytes.ok == r.ok && fromBytes.error == r.error && fromBytes.recordsRead == r.recordsRead &&
                    fromBytes.profile.SiteName == r.profile.SiteName,
                "a radio path file read from memory differs from the same file on disk");
    if (!r.ok) {
        fuzz::CheckNamesFile(r.error, path, "a refused radio path file is not named");
        fuzz::Check(r.profile.SiteName == before.SiteName && r.profile.PointDistance == before.PointDistance,
                    "a refused radio path file changed the profile");
        return 0;
    }
    fuzz::Check(r.recordsRead >= 2 && r.recordsRead <= kMaxPathPoints, "a record count outside 2..2001");
    // A file that is read is drawn whole: every record read is a point drawn.
    fuzz::Check(DrawnPointCount(r.profile) == r.recordsRead,
                "a radio path file was read but would be drawn cut short");
    fuzz::Check(r.profile.KFactor >= 0.1f && r.profile.KFactor <= 100.0f, "an earth curvature factor outside 0.1..100");

    QImage picture(400, 200, QImage::Format_RGB32);
    ProfilePlot plot;
    ViewerOptions options;
    options.fresnel = {true, true, true, true};
    options.landCover = true;
    DrawPathProfile(picture, QFont(QStringLiteral("DejaVu Sans"), 7), r.profile, options, plot);
    // A file without a frequency has no Fresnel zone to draw.
    if (!(r.profile.FrequencyGHz > 0))
        fuzz::Check(!plot.HasFrequency && std::all_of(plot.FresnelRadius.begin(), plot.FresnelRadius.end(),
                                                       [](float radius) { return radius == 0; }),
                    "a radio path file without a frequency was given a Fresnel zone");
    options.groundCurvature = false;
    options.verticalScale = 6;
    DrawPathProfile(picture, QFont(QStringLiteral("DejaVu Sans"), 7), r.profile, options, plot);
    int point = MoveCursorPoint(0, float(plot.MinClearanceDistance), CursorMode::Distance, r.profile, plot, 400);
    point = MoveCursorPoint(point, 1, CursorMode::StepPoints, r.profile, plot, 400);
    CursorReadoutAt(point, r.profile, plot, true, 400, 200);
    return 0;
}
