// The magnetic model's coefficient file on any bytes: a file that is refused
// names itself, a file that is read gives a finite field everywhere, and the
// declination is there exactly when the model is.
#include "coordinates/MagneticDeclination.h"
#include "coordinates/MagneticModel.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ProgramFolder.h"

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    const QByteArray shipped = fuzz::ReadWholeFile(QStringLiteral(VLT_SOURCE_DIR "/data/WMM.COF"));
    // With no bytes from the data folder, these three seeds are left out and the hand-made one
    // below is still written.
    if (!shipped.isEmpty()) {
        fuzz::WriteSeed(folder, QStringLiteral("WMM.COF"), shipped);
        // A copy, because replace works in place and the cut seed below still needs the untouched
        // bytes.
        QByteArray crlf = shipped;
        crlf.replace("\n", "\r\n");
        fuzz::WriteSeed(folder, QStringLiteral("crlf.cof"), crlf);
        // Half the bytes, wherever that falls, so the text can stop in the middle of a line.
        fuzz::WriteSeed(folder, QStringLiteral("cut.cof"), shipped.left(shipped.size() / 2));
    }
    // A complete model of degree 1 only, with epoch 2025.0.
    fuzz::WriteSeed(folder, QStringLiteral("dipole.cof"),
                    "    2025.0            DIPOLE     01/01/2025\n"
                    "  1  0  -29351.8       0.0       12.0        0.0\n"
                    "  1  1   -1410.8    4545.4        9.7      -21.5\n"
                    "999999999999999999999999999999999999999999999999\n");
}

bool finite(const coords::MagneticField& f) {
    return std::isfinite(f.north_nT) && std::isfinite(f.east_nT) && std::isfinite(f.down_nT) &&
           std::isfinite(f.declination_deg) && std::isfinite(f.inclination_deg);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"magnetic_model", writeSeeds});
    // The reload in each run looks in the program folder, so it must be the folder the input is
    // written to.
    platform::SetProgramFolder(fuzz::ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("WMM.COF"), data, size);
    const coords::MagneticModelRead read = coords::ReadMagneticModel(path);
    // A refusal does not end the run: the declination check below must then find no value.
    if (!read.model) {
        fuzz::CheckNamesFile(read.error, path, "a refused coefficient file is not named");
    } else {
        const coords::MagneticModel& m = *read.model;
        fuzz::Check(read.error.isEmpty(), "a model that was read carries an error", read.error);
        fuzz::Check(m.maxDegree >= 1 && m.maxDegree <= coords::kMagneticModelMaxDegree, "degree out of range",
                    QString::number(m.maxDegree));
        // The entry whose degree and order both equal maxDegree is the last one, so its index plus
        // one is the table size.
        const std::size_t count = coords::MagneticModel::index(m.maxDegree, m.maxDegree) + 1;
        fuzz::Check(m.g_nT.size() == count && m.h_nT.size() == count && m.gRate_nTPerYr.size() == count &&
                        m.hRate_nTPerYr.size() == count,
                    "coefficient tables do not match the degree");
        // The latitudes include the exact south pole, where the cosine of the latitude vanishes,
        // and a point just short of the north pole. The times follow the file's own epoch: with
        // 2025.0 they are 2025, 2030, 2025 and 2027.5, so the yearly rates count too.
        const coords::MagneticPoint points[] = {
            {0.0, 0.0, 0.0, m.epoch_yr},          {89.999, -120.0, 0.0, m.epoch_yr + 5.0},
            {-90.0, 45.0, 100000.0, m.epoch_yr},  {45.5, -73.5, -400.0, m.epoch_yr + 2.5},
        };
        for (const coords::MagneticPoint& p : points)
            fuzz::Check(finite(coords::EvaluateMagneticField(m, p)), "a model that was read gives no number",
                        QStringLiteral("%1 %2").arg(p.latitude_deg).arg(p.longitude_deg));
    }

    // As the program finds it: in its folder, under its name.
    coords::ReloadMagneticModel();
    // The date is fixed while the epoch comes from the input, so a value is expected however far
    // apart they lie.
    const bool declination = coords::MagneticDeclination(45.5, -73.5, 50.0, QDate(2026, 6, 1)).has_value();
    // Equality fails both ways: on a declination without a model, such as one kept from an earlier
    // input, and on a model without a declination.
    fuzz::Check(declination == read.model.has_value(), "the declination does not follow the model",
                coords::MagneticModelProblem());
    return 0;
}
