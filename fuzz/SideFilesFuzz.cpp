// The picture side-file readers on any text: the calibration file (.dat) and
// the corner file (.adr). A refusal names the file and leaves the picture's
// values as they were; a calibration that was read is written again and reads
// back as it was written.
#include "fuzz/FuzzSupport.h"
#include "pictures/CalibrationFile.h"
#include "pictures/SideFileText.h"

#include <QStringList>

using namespace pictures;

namespace {

// What a picture window holds before it reads its side files.
PictureVariables preset() {
    PictureVariables v;
    v.Pictype = PicType::Uncalibrated;
    v.Source = QStringLiteral("preset source");
    v.lon1 = 1.5f;
    v.hmoy = 7.0f;
    return v;
}

QStringList lines(const PictureVariables& v) { return CalibrationFileLines(v); }

void writeSeeds(const QString& folder) {
    PictureVariables map = preset();
    map.Pictype = PicType::NorthUpMap;
    map.lon1 = -73.25f, map.lat1 = 45.51f, map.lon2 = -72.5f, map.lat2 = 45.51f;
    map.lon3 = -72.5f, map.lat3 = 45.01f, map.lon4 = -73.25f, map.lat4 = 45.01f;
    map.Source = QStringLiteral("/home/u/maps/Montreal.map");
    map.Mapmode = 5, map.maxx = 1200.5f, map.minx = -12, map.light = 335, map.con = 30, map.bri = 70;
    map.c1 = 6, map.adjust = 5, map.city = 1, map.hmin = -3, map.hmax = 1188, map.hmoy = 251.25f;
    map.ObjDrive = QStringLiteral("/home/u/objects/");
    PictureVariables view = map;
    view.Pictype = PicType::View3D;
    view.amplx = 2, view.phi = 30, view.theta = 215.5f, view.size = 800, view.q3 = 0.5f;
    PictureVariables calibrated = map;
    calibrated.Pictype = PicType::Calibrated;
    const QString scratch = fuzz::ScratchFolder() + QStringLiteral("/seed.dat");
    const struct {
        const char* name;
        const PictureVariables& vars;
    } dats[] = {{"map.dat", map}, {"view.dat", view}, {"calibrated.dat", calibrated}};
    for (const auto& d : dats) {
        WriteCalibrationFile(scratch, d.vars);
        fuzz::WriteSeed(folder, QString::fromLatin1(d.name), fuzz::ReadWholeFile(scratch));
    }
    // The corner file has no writer in the program: its lines as side-file text.
    fuzz::WriteSeed(folder, QStringLiteral("sheet.adr"),
                    EncodeSideFileLines({QStringLiteral("Survey sheet 12"), QStringLiteral("12.5,45.2"),
                                         QStringLiteral("12.3"), QStringLiteral("45.0")}));
}

void calibrationFile(const QString& path) {
    PictureVariables vars = preset();
    QString error;
    if (!ReadCalibrationFile(path, vars, &error)) {
        fuzz::CheckNamesFile(error, path, "a refused .dat file is not named");
        fuzz::Check(lines(vars) == lines(preset()), "a refused .dat file changed the picture");
        return;
    }
    // Written and read twice: after the first write the text is the
    // program's own and must come back unchanged.
    const QString again = fuzz::ScratchFolder() + QStringLiteral("/written.dat");
    fuzz::Check(WriteCalibrationFile(again, vars, &error), "a calibration that was read cannot be written", error);
    PictureVariables first = preset();
    fuzz::Check(ReadCalibrationFile(again, first, &error), "a written .dat file cannot be read", error);
    fuzz::Check(WriteCalibrationFile(again, first, &error), "a calibration that was read cannot be written", error);
    PictureVariables second = preset();
    fuzz::Check(ReadCalibrationFile(again, second, &error), "a written .dat file cannot be read", error);
    fuzz::Check(lines(second) == lines(first), "a written .dat file reads back differently",
                lines(first).join(QLatin1Char('|')) + QStringLiteral("\n") + lines(second).join(QLatin1Char('|')));
}

void cornerFile(const QString& path) {
    PictureVariables vars = preset();
    QString error;
    if (!ReadCornerFile(path, vars, &error)) {
        fuzz::CheckNamesFile(error, path, "a refused .adr file is not named");
        fuzz::Check(lines(vars) == lines(preset()), "a refused .adr file changed the picture");
        return;
    }
    fuzz::Check(vars.Pictype == PicType::Calibrated, "a corner file does not calibrate the picture");
    // A north-up rectangle: the corners share their edges.
    fuzz::Check(vars.lat1 == vars.lat2 && vars.lat3 == vars.lat4 && vars.lon1 == vars.lon4 && vars.lon2 == vars.lon3,
                "the corners of an .adr file are not a north-up rectangle");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"side_files", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    calibrationFile(fuzz::WriteScratchFile(QStringLiteral("fuzzed.dat"), data, size));
    cornerFile(fuzz::WriteScratchFile(QStringLiteral("fuzzed.adr"), data, size));
    // The item reader on its own, to the end of the text.
    // Every read takes at least one character, so the text ends within
    // as many reads as it has characters.
    const QString text = DecodeSideFile(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    SideFileReader reader(text);
    for (qsizetype i = 0; i <= text.size() && !reader.atEnd(); ++i) {
        const int line = reader.lineNumber();
        if (i % 3 == 0) (void)reader.readLine();
        else if (i % 3 == 1) (void)reader.readItem();
        else (void)reader.readNumber();
        fuzz::Check(reader.lineNumber() >= line, "the side-file reader went back a line");
    }
    fuzz::Check(reader.atEnd(), "the side-file reader stands still");
    return 0;
}
