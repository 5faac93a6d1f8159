// Every reader of a file the user, a setting or the system names, given a
// name that stands for no file (a FIFO, a folder, a link to /dev/zero):
// each names it for what it is, and none waits on it or reads without end.
// Text files in the shapes other programs save them (a byte-order mark, CR
// LF lines) are read, or named; never waited on.
#include "antenna/AntennaPatternFile.h"
#include "coordinates/GridSystems.h"
#include "coordinates/MagneticModel.h"
#include "coverage/BestSiteWaypoints.h"
#include "coverage/CombinedSettingsFile.h"
#include "internet/ZipExtraction.h"
#include "network/NetworkFiles.h"
#include "network/TextNetworkFileIO.h"
#include "overlays/CityList.h"
#include "overlays/ObjectEditorRows.h"
#include "pathviewer/RadioPathReader.h"
#include "pictures/CalibrationFile.h"
#include "pictures/ColorScales.h"
#include "pictures/PictureVariables.h"
#include "terrain/LandHeightFile.h"

#include "tests/support/OddFiles.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using testsupport::EndsWithoutWaiting;
using testsupport::OddName;
using testsupport::TextShape;

namespace {

// What a reader made of a file: read as a file of its kind, or why not.
struct Outcome {
    // Starts false, so an outcome that was never filled in counts as a failure to read.
    bool read = false;
    QString message;
};

// The messages a reader shows itself (the network files) are its outcome.
Outcome shown(const std::function<void()>& read) {
    // Has to stand before the reader runs, as it gathers the messages shown from here on.
    testsupport::MessageCapture capture;
    read();
    Outcome out;
    for (const auto& m : capture.messages()) out.message += m.text + QLatin1Char('\n');
    // The readers wrapped here hand back no result, so silence stands for success: a single
    // message, even a mere remark, makes the file count as not read.
    out.read = capture.messages().empty();
    return out;
}

// One row of the table below, filled by position, so a new field or another order here means
// changing every row.
struct Reader {
    const char* name;
    // Used twice: the odd file is made under this name, and the reader's message must contain it.
    const char* fileName;
    // A small file the reader takes, LF lines and ASCII; null: none here.
    QByteArray text;
    // Turns the reader's own result type into an Outcome, so that both tests can treat all readers
    // alike.
    std::function<Outcome(const QString& path)> read;
};

// The table is built on the first call and then kept, so it is ready whenever the suite at the end
// asks for its size, and references into it stay valid. A new row gets both tests without further
// code.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"city list", "cities.dat", "Velatra Labels\nFF,45.5,73.5,Somewhere\nFF,46.8,71.2,Quebec\n",
         [](const QString& p) {
             const overlays::CityList r = overlays::ReadCityList(p);
             // The sample has two FF lines below its header. Asking for both entries as well as
             // for no problem catches a reader that drops a line without a word, for example over
             // a byte-order mark.
             return Outcome{r.problem.isEmpty() && r.entries.size() == 2, r.problem};
         }},
        {"object rows", "labels.dat", "Velatra Labels\nFF,45.5,7.5,Bern,0,\n",
         [](const QString& p) {
             const overlays::ObjectLoadResult r = overlays::LoadObjectRows(p);
             // Two rows are expected although the sample has one FF line, so this is not a count
             // of data lines; check it anew when the sample changes.
             return Outcome{r.loaded && r.rows.size() == 2, r.problem};
         }},
        {"antenna pattern", "yagi.ant", {},
         [](const QString& p) {
             const coverage::AntennaPatternRead r = coverage::ReadAntennaPatternFile(p);
             return Outcome{r.usable, r.error};
         }},
        {"grid definition", "grid.txt", {},
         [](const QString& p) {
             const GridDefinition r = ReadGridDefinition(p);
             return Outcome{r.complete, r.error};
         }},
        {"magnetic model", "WMM.COF", {},
         [](const QString& p) {
             const coords::MagneticModelRead r = coords::ReadMagneticModel(p);
             // Success is told by a model being there at all.
             return Outcome{r.model.has_value(), r.error};
         }},
        {"colour file", "colors.dat", {},
         [](const QString& p) {
             pictures::ColorFileContents contents;
             QString error;
             const bool ok = pictures::ReadColorFile(p, contents, &error);
             return Outcome{ok, error};
         }},
        {"calibration file", "map.cal", {},
         [](const QString& p) {
             PictureVariables vars;
             QString error;
             const bool ok = pictures::ReadCalibrationFile(p, vars, &error);
             return Outcome{ok, error};
         }},
        {"clutter heights", "landheight.txt", {},
         [](const QString& p) {
             terrain::ClutterTable table;
             QString error;
             const bool ok = terrain::ReadLandHeightFile(p, table, &error);
             return Outcome{ok, error};
         }},
        {"waypoints", "route.plt", {},
         [](const QString& p) {
             const coverage::WaypointFile r = coverage::ReadWaypointFile(p);
             return Outcome{r.status == coverage::WaypointFileStatus::Read, r.error};
         }},
        {"combined coverage settings", "net.cov", {},
         [](const QString& p) {
             const coverage::CombinedSettingsLoad r = coverage::LoadCombinedSettings(p);
             // There may be several messages; joined, they are searched as one text for the file
             // name and the words expected.
             return Outcome{r.applied, r.messages.join(QLatin1Char('\n'))};
         }},
        {"radio path file", "link.pth", {},
         [](const QString& p) {
             const pathviewer::RadioPathReadResult r = pathviewer::ReadRadioPathFile(p, {});
             return Outcome{r.ok, r.error};
         }},
        {"network file", "linked.net", {},
         [](const QString& p) { return shown([&] { network::LoadNetwork(p, network::MissingFile::Report, {}); }); }},
        {"text network set", "linked.csv", {},
         [](const QString& p) { return shown([&] { network::LoadTextNetworkSet(p); }); }},
        {"zip archive", "N45W074.zip", {},
         [](const QString& p) {
             // Takes whatever is unpacked and is deleted on return; only the result and the error
             // text are kept.
             QTemporaryDir out;
             QString error;
             const bool ok = UnzipFile(p, out.path(), &error);
             return Outcome{ok, error};
         }},
    };
    return all;
}

// GoogleTest takes only letters, digits and underscores in these names, so "city list" becomes
// "city_list". Names must still differ after that, or the suite is refused for duplicates.
std::string readerName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name = readers()[info.param].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The parameter is an index into readers(). GoogleTest makes a new fixture for each test, so each
// starts with an empty folder of its own.
class EveryReader : public ::testing::TestWithParam<std::size_t> {
protected:
    const Reader& reader() const { return readers()[GetParam()]; }
    QTemporaryDir dir;
};

TEST_P(EveryReader, NamesWhatIsNoFileAndNeverWaits) {
    for (const OddName kind : {OddName::Fifo, OddName::Folder, OddName::DevZeroLink}) {
        SCOPED_TRACE(testsupport::OddNameText(kind));
        const QString path = dir.filePath(QString::fromLatin1(reader().fileName));
        testsupport::MakeOddName(path, kind);
        // New in each round, so the result for one kind cannot pass for that of the next.
        Outcome outcome;
        // Opening a FIFO to read blocks until a writer comes, and /dev/zero has no end. An
        // assertion rather than an expectation, since the outcome means nothing if the reader did
        // not finish.
        ASSERT_TRUE(EndsWithoutWaiting([&] { outcome = reader().read(path); }, {path}));
        EXPECT_FALSE(outcome.read);
        EXPECT_TRUE(outcome.message.contains(QString::fromLatin1(reader().fileName)))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(testsupport::OddNameWords(kind))) << outcome.message.toStdString();
        // Something does stand under this name, so a reader that reports every non-regular file as
        // missing fails here.
        EXPECT_FALSE(outcome.message.contains(QStringLiteral("does not exist"))) << outcome.message.toStdString();
    }
}

TEST_P(EveryReader, ReadsTextInTheShapesOtherProgramsSaveIt) {
    // Rows given {} hold a null array and are skipped; only the city list and the object rows have
    // a sample. An empty but non-null text would not be skipped.
    if (reader().text.isNull()) GTEST_SKIP() << "no sample file of this kind here";
    for (const TextShape shape : {TextShape::Utf8Bom, TextShape::Crlf, TextShape::Utf16LeBom}) {
        SCOPED_TRACE(testsupport::TextShapeText(shape));
        const QString path = dir.filePath(QString::fromLatin1(reader().fileName));
        // Clears away the shape written in the round before; in the first round there is nothing
        // to remove, and the result is ignored.
        QFile::remove(path);
        testsupport::WriteFile(path, testsupport::ShapeText(reader().text, shape));
        Outcome outcome;
        ASSERT_TRUE(EndsWithoutWaiting([&] { outcome = reader().read(path); }));
        // A byte-order mark and CR LF lines are read; a UTF-16 file is read
        // or named, never taken for something else without a word.
        if (shape == TextShape::Utf16LeBom) {
            // Either result passes if it is open about it. A city list that came back with no
            // entries and no problem gives read false and an empty message, and fails on the
            // missing file name.
            if (!outcome.read) {
                EXPECT_TRUE(outcome.message.contains(QString::fromLatin1(reader().fileName)))
                    << outcome.message.toStdString();
            }
        } else {
            EXPECT_TRUE(outcome.read) << outcome.message.toStdString();
        }
    }
}

// The end of the range is left out: 14 rows give the indices 0 to 13.
INSTANTIATE_TEST_SUITE_P(Readers, EveryReader, ::testing::Range(std::size_t(0), readers().size()), readerName);

} // namespace
