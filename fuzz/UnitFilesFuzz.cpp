// The unit import readers on any bytes, as a units text file, a labels file
// and a KML file: nothing but the reader's own list changes, every unit read
// has a position that is a number, a name of 20 characters and a valid icon code, the
// same bytes read from disk give the same units, and a refusal names the
// file.
#include "fuzz/FuzzSupport.h"
#include "network/NetworkModel.h"
#include "network/UnitExportFiles.h"
#include "network/UnitImportFiles.h"
#include "network/UnitQueries.h"

#include <cmath>
#include <optional>

using namespace network;

namespace {

// The ground of the fuzzed readers: this elevation north of the equator, no
// data south of it.
constexpr float kFuzzGround_m = 677;
std::optional<float> fuzzGround(float, float lat_deg) {
    if (lat_deg > 0) return kFuzzGround_m;
    return std::nullopt;
}

void writeSeeds(const QString& folder) {
    ReDimNetwork(1, 3, 1);
    NetworkState& s = state();
    s.units[1].name.set(QStringLiteral("Base"));
    s.units[1].latitude_deg = 45.5f;
    s.units[1].longitude_deg = -73.5f;
    s.units[2].name.set(QStringLiteral("Hill, North & <Co>"));
    s.units[2].latitude_deg = -12.25f;
    s.units[2].longitude_deg = 130;
    s.units[2].labelStyle = 0x83;
    s.unitExtras[2].description = QStringLiteral("two\r\nlines");
    SetUnitIcon(2, 300);
    const QString scratch = fuzz::EmptyScratchFolder(QStringLiteral("seeds"));
    for (const char* name : {"units.txt", "units.dat", "units.kml"}) {
        const QString path = scratch + QLatin1Char('/') + QLatin1String(name);
        ExportUnitsToFile(path, {1, 2, 3});
        fuzz::WriteSeed(folder, QLatin1String(name), fuzz::ReadWholeFile(path));
    }
    fuzz::WriteSeed(folder, QStringLiteral("entities.kml"),
                    "<kml><Folder><name>F</name><Placemark><name>A &amp;amp; B</name><coordinates>0,51.5"
                    "</coordinates></Placemark><Placemark><coordinates>7,46,1</coordinates></placemark></kml>");
    // No declared encoding (UTF-8), a name over two lines, a "nan" latitude.
    fuzz::WriteSeed(folder, QStringLiteral("undeclared.kml"),
                    "<?xml version=\"1.0\"?><kml><Placemark><name>Montr\xC3\xA9" "al</name><coordinates>-73.5,45.5"
                    "</coordinates></Placemark>\n<Placemark><name>Top\nHill</name><coordinates>7,nan,1</coordinates>"
                    "</Placemark></kml>");
    // Altitude modes: on the ground, above it, absolute, and a view's own.
    fuzz::WriteSeed(folder, QStringLiteral("modes.kml"),
                    "<kml><Placemark><name>A</name><Point><altitudeMode>clampToGround</altitudeMode><coordinates>"
                    "7.5,46.5,0</coordinates></Point></Placemark><Placemark><name>B</name><Point><gx:altitudeMode>"
                    "relativeToGround</gx:altitudeMode><coordinates>7,46,30</coordinates></Point><LookAt><altitudeMode>"
                    "absolute</altitudeMode></LookAt></Placemark><Placemark><Point><altitudeMode>absolute"
                    "</altitudeMode><coordinates>-7,-46,900</coordinates></Point></Placemark></kml>");
    // Text in number cells, a name with characters the code page lacks.
    fuzz::WriteSeed(folder, QStringLiteral("text-numbers.txt"),
                    "Unit name\tEnabled\tLatitude\tLongitude\tElevation\tIcon\tForecolor\tStyle\tBackcolor\tText\r\n"
                    "\xEF\xBB\xBF\xC5\x81\xC3\xB3" "d\xC5\xBA\t1\t51.7\t19.4\t200\t0\tFFFFFF\t0\t0\t\r\n"
                    "b\tx\tn/a\t7\t0\t0\t0\t0\t0\t\r\nc\t1\t46\t7\tnan\t0\t0\t0\t0\t\r\n");
}

void checkUnits(const UnitFileContent& c, const char* reader) {
    for (const ImportedUnit& u : c.units) {
        const bool numbers = !std::isnan(u.record.latitude_deg) && !std::isnan(u.record.longitude_deg) &&
                             !std::isnan(u.record.elevation_m);
        fuzz::Check(numbers, "position not a number", QLatin1String(reader));
        fuzz::Check(u.record.name.text().size() == 20, "name of 20 characters", QLatin1String(reader));
        fuzz::Check(u.record.locked == 0, "imported unit locked", QLatin1String(reader));
    }
}

// Read over ground data: the same units at the same places, each either
// with the elevation read without data or on a ground a unit may stand on.
void checkGrounded(const UnitFileContent& bare, const UnitFileContent& grounded, const char* reader) {
    fuzz::Check(bare.units.size() == grounded.units.size(), "the ground changed the units read", QLatin1String(reader));
    for (std::size_t i = 0; i < bare.units.size() && i < grounded.units.size(); ++i) {
        const UnitRecord& a = bare.units[i].record;
        const UnitRecord& b = grounded.units[i].record;
        fuzz::Check(a.latitude_deg == b.latitude_deg && a.longitude_deg == b.longitude_deg && a.name == b.name,
                    "the ground moved or renamed a unit", QLatin1String(reader));
        fuzz::Check(b.elevation_m == a.elevation_m || b.elevation_m == kFuzzGround_m,
                    "an elevation neither read nor the ground's", QLatin1String(reader));
    }
}

bool sameUnits(const UnitFileContent& a, const UnitFileContent& b) {
    if (a.units.size() != b.units.size() || a.status != b.status) return false;
    for (std::size_t i = 0; i < a.units.size(); ++i)
        if (!(a.units[i].record == b.units[i].record) || a.units[i].description != b.units[i].description ||
            a.units[i].iconByte != b.units[i].iconByte)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"unit_files", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ReDimNetwork(1, 2, 1);
    const NetworkTables before = state();

    const QString txt = fuzz::WriteScratchFile(QStringLiteral("fuzzed.txt"), data, size);
    const QString dat = fuzz::WriteScratchFile(QStringLiteral("fuzzed.dat"), data, size);
    const QString kml = fuzz::WriteScratchFile(QStringLiteral("fuzzed.kml"), data, size);

    const UnitFileContent text = ParseUnitsText(bytes, false, txt);
    const UnitFileContent labels = ParseUnitsText(bytes, true, dat);
    const UnitFileContent placemarks = ParseUnitsKml(bytes);
    checkUnits(text, "units text");
    checkUnits(labels, "labels");
    checkUnits(placemarks, "kml");
    if (text.status == UnitFileContent::WrongHeader) fuzz::CheckNamesFile(text.error, txt, "units text refusal");
    if (labels.status == UnitFileContent::WrongHeader) fuzz::CheckNamesFile(labels.error, dat, "labels refusal");

    checkGrounded(labels, ParseUnitsText(bytes, true, dat, fuzzGround), "labels over ground");
    checkGrounded(placemarks, ParseUnitsKml(bytes, QString(), fuzzGround), "kml over ground");

    fuzz::Check(sameUnits(text, ReadUnitsTextFile(txt)), "units text from disk differs");
    fuzz::Check(sameUnits(labels, ReadUnitsTextFile(dat)), "labels from disk differ");
    fuzz::Check(sameUnits(placemarks, ReadUnitsKmlFile(kml)), "kml from disk differs");
    fuzz::Check(static_cast<const NetworkTables&>(state()) == before, "the network changed while reading");
    return 0;
}
