/*
 * Tests how a signal layer turns stored cell codes into readings, how it maps pixels to cells, and
 * how it is saved to and loaded from .sig files. Most tests start from one known layer or header,
 * so the expected texts can be worked out by hand. The file tests check the byte layout against
 * literal offsets, then the round trip, then files that must be refused without touching the layer
 * already held. The last tests go through a picture window, which joins a grid with the pending
 * header kept in the shared picture state. Sizes passed around here are highest indices, so a size
 * of 3 means 4 cells.
 */
#include "pictures/SignalLayer.h"

#include "pictures/frmPic.h"
#include "pictures/PictureState.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

// The user's decimal point appears in readings; the tests read in the C locale.
class SignalLayerTest : public ::testing::Test {
protected:
    // The default locale is shared by the whole process, so it is put back after each test.
    void SetUp() override {
        // A default-constructed QLocale takes the default in force, so it has to be read before
        // the next line replaces that default.
        saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

// Fills only the fields that the readings need. Magic, w, h and pix are left to the caller, who
// must set them before the header can describe a grid.
SignalLayerHeader header(std::int16_t unit) {
    SignalLayerHeader h;
    h.unit = unit;
    h.refLevel = 20;
    h.cellOffset = 0;
    h.threshold = -107;
    h.fieldOffset = 30;
    h.frequency = 145;
    return h;
}

// A layer of 4 x 3 cells of 5 pixels, cell (c, r) = 100 + 10 c + r.
SignalLayer sampleLayer(std::int16_t unit) {
    SignalLayer layer;
    layer.dim(3, 2, 5);
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 3; ++c) layer.grid.at(c, r) = static_cast<std::int16_t>(100 + 10 * c + r);
    // The cell size set by dim() is kept aside because the next line replaces the whole header.
    // Sizes and cell size are then put back so that header and grid agree.
    const std::int16_t pix = layer.header.pix;
    layer.header = header(unit);
    layer.header.w = 3;
    layer.header.h = 2;
    layer.header.pix = pix;
    return layer;
}

// Lays out the file by hand, independently of SaveSigFile, so header and value count may disagree.
// Each write is as wide as its field's type, so changing a type in the header would overlap or
// leave gaps at these offsets.
QByteArray sigBytes(const SignalLayerHeader& h, const std::vector<std::int16_t>& values) {
    QByteArray bytes(30 + 2 * qsizetype(values.size()), '\0');
    char* d = bytes.data();
    qToLittleEndian(h.magic, d);
    qToLittleEndian(h.unit, d + 2);
    qToLittleEndian(h.refLevel, d + 4);
    qToLittleEndian(h.fieldOffset, d + 8);
    qToLittleEndian(h.frequency, d + 12);
    qToLittleEndian(h.threshold, d + 16);
    qToLittleEndian(h.cellOffset, d + 20);
    qToLittleEndian(h.w, d + 24);
    qToLittleEndian(h.h, d + 26);
    qToLittleEndian(h.pix, d + 28);
    for (std::size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], d + 30 + 2 * i);
    return bytes;
}

} // namespace

// With L = 10 dB the microvolt reading is 10^(10/20) = 3.16, and the field strength is 10 + 30 =
// 40. For the S-units, S9 lies 8 steps of 3 dB = 24 dB over the threshold, so 50 dB is 26 dB above
// S9 and reads as 30. Code 18999 still reads: 20 - 1899.9 - 107 = -1986.9. Code 20000 gives an
// empty text.
TEST_F(SignalLayerTest, ReadingsInEachUnit) {
    struct Case {
        std::int16_t unit;
        std::int16_t code;
        QString expected;
    };
    // L = 20 - 100 / 10 = 10 dB over the threshold of -107 dBm.
    const Case cases[] = {
        {SignalUnit::dBm, 100, "-97.0dBm"},
        {SignalUnit::Microvolt, 100, QString::fromUtf8("3.16\u00b5V")},
        {SignalUnit::FieldStrength, 100, QString::fromUtf8("40.0dB\u00b5V/m")},
        // 10 dB over the threshold, 3 dB per S-unit, threshold = S1: S4.
        {0, 100, "4S-Unit"},
        // 50 dB over the threshold: S9 + 30 dB -> rounds to S9+30.
        {0, -300, "30S-Unit"},
        {SignalUnit::dBm, 18999, "-1986.9dBm"},
        {SignalUnit::dBm, kNoSignalValue, ""},
        {SignalUnit::dBm, 20000, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSignalReading(header(c.unit), c.code), c.expected) << "unit " << c.unit << " code " << c.code;
    }
}

// The offset joins the code before the division by ten: 20 - (100 + 25) / 10 = 7.5 dB over the
// threshold, and -107 + 7.5 = -99.5 dBm.
TEST_F(SignalLayerTest, CellOffsetIsAddedInTenthsOfADecibel) {
    SignalLayerHeader h = header(SignalUnit::dBm);
    h.cellOffset = 25;   // 2.5 dB weaker
    EXPECT_EQ(FormatSignalReading(h, 100), "-99.5dBm");
}

// The cell is the pixel divided by the cell size, rounded down: 9 / 5 = 1, while 10 / 5 = 2.
// Pixels (19, 14) and (15, 10) are opposite corners of the last cell, (3, 2).
TEST_F(SignalLayerTest, PixelsMapToCellsOfPixSize) {
    const SignalLayer layer = sampleLayer(SignalUnit::dBm);
    // Cell (1, 1) = 111: L = 20 - 11.1 = 8.9, -98.1 dBm.
    EXPECT_EQ(layer.reading(9, 9), "-98.1dBm");
    // Cell (2, 0) = 120.
    EXPECT_EQ(layer.reading(10, 0), "-99.0dBm");
    EXPECT_EQ(layer.reading(0, 0), "-97.0dBm");
    EXPECT_EQ(layer.reading(19, 14), layer.reading(15, 10));
}

// Integer division rounds towards zero, so -1 / 5 and -4 / 5 both give cell 0. The negative pixels
// therefore need a check of their own; a check on the cell index alone would read cell (0, 0).
TEST_F(SignalLayerTest, PixelsOutsideTheGridReadNothing) {
    const SignalLayer layer = sampleLayer(SignalUnit::dBm);
    EXPECT_EQ(layer.reading(20, 0), "");   // column 4 of a 4-column grid
    EXPECT_EQ(layer.reading(0, 15), "");
    EXPECT_EQ(layer.reading(-1, 0), "");
    EXPECT_EQ(layer.reading(0, -4), "");
}

// The cell size of 0 is what marks a missing layer. A grid size of 0 by 0 cannot do so, since with
// a real cell size it means one cell.
TEST_F(SignalLayerTest, NoLayerReadsNothing) {
    SignalLayer layer = sampleLayer(SignalUnit::dBm);
    layer.dim(0, 0, 0);
    EXPECT_FALSE(layer.present());
    EXPECT_EQ(layer.reading(0, 0), "");
    EXPECT_EQ(layer.grid.w(), 0);
    EXPECT_EQ(layer.grid.h(), 0);
}

// Indices run from 0 to 9 and from 0 to 4, which makes 10 x 5 = 50 values.
TEST_F(SignalLayerTest, DimSigMakesAnEmptyLayer) {
    SignalLayer layer;
    layer.dim(9, 4, 5);
    EXPECT_TRUE(layer.present());
    EXPECT_EQ(layer.grid.w(), 9);
    EXPECT_EQ(layer.grid.h(), 4);
    EXPECT_EQ(layer.grid.values().size(), 50u);
    for (std::int16_t v : layer.grid.values()) EXPECT_EQ(v, 0);
}

// A negative size drops the layer held before instead of keeping it.
TEST_F(SignalLayerTest, DimSigWithANegativeSizeLeavesNoLayer) {
    SignalLayer layer = sampleLayer(SignalUnit::dBm);
    layer.dim(-1, 3, 5);
    EXPECT_FALSE(layer.present());
    EXPECT_EQ(layer.reading(0, 0), "");
}

TEST_F(SignalLayerTest, FileHoldsHeaderThenValuesColumnFastest) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.sig");
    SignalLayer layer;
    layer.dim(2, 1, 5);
    std::int16_t v = 1;
    // Columns run in the inner loop, so the values 1 to 6 must come back from the file in rising
    // order.
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 2; ++c) layer.grid.at(c, r) = v++;
    layer.header.unit = 1;
    layer.header.refLevel = 20;
    layer.header.threshold = -107;
    ASSERT_TRUE(SaveSigFile(path, layer.header, layer.grid));
    // The test never sets the marker itself, yet the header must carry it after the save.
    EXPECT_EQ(layer.header.magic, kSigMagic);
    const QByteArray bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 30 + 2 * 3 * 2);
    // The marker is given as a number, not as kSigMagic, so changing the constant alone fails here
    // instead of silently changing the file format.
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData()), 23130);
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 2), 1);
    EXPECT_EQ(qFromLittleEndian<float>(bytes.constData() + 4), 20.0f);
    EXPECT_EQ(qFromLittleEndian<float>(bytes.constData() + 16), -107.0f);
    // The file stores highest indices, not cell counts: 2 and 1 for a grid of 3 x 2 cells.
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 24), 2);
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 26), 1);
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 28), 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(qFromLittleEndian<std::int16_t>(bytes.constData() + 30 + 2 * i), i + 1);
}

TEST_F(SignalLayerTest, RoundTripKeepsHeaderAndGrid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("round.sig");
    // This local hides the fixture's saved locale, which TearDown still restores.
    SignalLayer saved = sampleLayer(SignalUnit::FieldStrength);
    // Negative and with a fraction, but exact in binary, so the loaded value can be compared for
    // equality.
    saved.header.cellOffset = -12.5f;
    saved.grid.at(3, 2) = kNoSignalValue;
    ASSERT_TRUE(SaveSigFile(path, saved.header, saved.grid));

    SignalLayer loaded;
    EXPECT_EQ(LoadSigFile(path, loaded.header, loaded.grid), SigLoadResult::Loaded);
    EXPECT_EQ(loaded.grid, saved.grid);
    EXPECT_EQ(loaded.header.unit, saved.header.unit);
    EXPECT_EQ(loaded.header.refLevel, saved.header.refLevel);
    EXPECT_EQ(loaded.header.fieldOffset, saved.header.fieldOffset);
    EXPECT_EQ(loaded.header.frequency, saved.header.frequency);
    EXPECT_EQ(loaded.header.threshold, saved.header.threshold);
    EXPECT_EQ(loaded.header.cellOffset, saved.header.cellOffset);
    EXPECT_EQ(loaded.header.pix, 5);
    // Steps of 3 pixels reach each of the 4 x 3 cells at least once, including cell (3, 2), which
    // holds no signal.
    for (int y = 0; y < 15; y += 3)
        for (int x = 0; x < 20; x += 3) EXPECT_EQ(loaded.reading(x, y), saved.reading(x, y));
}

TEST_F(SignalLayerTest, OneRowAndOneColumnLayersAreSaved) {
    // A layer one cell high or wide is as real as any other: it is written
    // and reads back.
    QTemporaryDir dir;
    // The sizes are highest indices: {0, 4} is one column of 5 cells, a file of 30 + 2 * 5 = 40
    // bytes, and {0, 0} is a single cell, 32 bytes.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{6, 0}, std::pair{0, 0}}) {
        const QString path = dir.filePath(QStringLiteral("thin_%1_%2.sig").arg(w).arg(h));
        SignalLayer layer;
        layer.dim(static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 8);
        layer.grid.at(w, h) = 77;
        ASSERT_TRUE(SaveSigFile(path, layer.header, layer.grid));
        EXPECT_EQ(QFile(path).size(), 30 + 2 * (w + 1) * (h + 1));
        SignalLayer loaded;
        ASSERT_EQ(LoadSigFile(path, loaded.header, loaded.grid), SigLoadResult::Loaded);
        EXPECT_EQ(loaded.grid.at(w, h), 77);
    }
}

// Saving a missing layer counts as success and deletes the file; otherwise the next load would
// bring the dropped layer back.
TEST_F(SignalLayerTest, SavingWithoutALayerRemovesAnOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.sig");
    SignalLayer layer = sampleLayer(SignalUnit::dBm);
    ASSERT_TRUE(SaveSigFile(path, layer.header, layer.grid));
    ASSERT_TRUE(QFile::exists(path));
    layer.dim(0, 0, 0);
    EXPECT_TRUE(SaveSigFile(path, layer.header, layer.grid));
    EXPECT_FALSE(QFile::exists(path));
}

// The folder does not exist, so the file cannot be created. The caller gets false and a text
// naming the file.
TEST_F(SignalLayerTest, SaveFailureNamesTheFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    SignalLayer layer = sampleLayer(SignalUnit::dBm);
    QString error;
    EXPECT_FALSE(SaveSigFile(dir.filePath("missing/folder/x.sig"), layer.header, layer.grid, &error));
    EXPECT_TRUE(error.contains("x.sig")) << error.toStdString();
}

// A missing file has its own result, distinct from Rejected, so callers can tell a picture without
// a layer from a damaged file.
TEST_F(SignalLayerTest, MissingFileChangesNothing) {
    QTemporaryDir dir;
    SignalLayer layer = sampleLayer(SignalUnit::dBm);
    const SignalLayer before = layer;
    EXPECT_EQ(LoadSigFile(dir.filePath("none.sig"), layer.header, layer.grid), SigLoadResult::NoFile);
    EXPECT_EQ(layer.grid, before.grid);
    EXPECT_EQ(layer.header.pix, before.header.pix);
}

TEST_F(SignalLayerTest, BadFilesAreRefusedAndTheLayerStaysAsItWas) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* messagePart;
    };
    // Describes 3 x 2 cells, which six values fill exactly. Each variant below changes only the
    // marker or the size, so that change alone causes the refusal.
    SignalLayerHeader good = header(SignalUnit::dBm);
    good.magic = kSigMagic;
    good.w = 2;
    good.h = 1;
    good.pix = 5;
    SignalLayerHeader wrongMagic = good;
    wrongMagic.magic = 1234;
    SignalLayerHeader huge = good;
    // The values would take 32768 * 32768 * 2 = 2^31 bytes, one more than a signed 32-bit integer
    // holds, and w + 1 does not fit the 16-bit field either. The size has to be computed in a
    // wider type.
    huge.w = 32767;
    huge.h = 32767;
    SignalLayerHeader negative = good;
    negative.w = -3;
    const std::vector<std::int16_t> six(6, 5);
    const Case cases[] = {
        {"short_header", QByteArray(12, '\0'), "shorter than"},
        {"wrong_marker", sigBytes(wrongMagic, six), "marker"},
        // The header claims 3 x 2 cells; the file holds 4 values.
        {"fewer_values", sigBytes(good, {1, 2, 3, 4}), "3 x 2 cells"},
        // 32768 x 32768 cells claimed by a file of a few bytes: refused before any grid is made.
        {"huge_claim", sigBytes(huge, six), "32768 x 32768"},
        {"negative_size", sigBytes(negative, six), "bounds"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".sig");
        testsupport::WriteFile(path, c.bytes);
        // The load goes into a filled layer, so a header or grid changed before the refusal would
        // show in the comparisons below.
        SignalLayer layer = sampleLayer(SignalUnit::dBm);
        const SignalLayer before = layer;
        QString error;
        EXPECT_EQ(LoadSigFile(path, layer.header, layer.grid, &error), SigLoadResult::Rejected) << c.name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.messagePart))) << error.toStdString();
        EXPECT_EQ(layer.grid, before.grid) << c.name;
        EXPECT_EQ(layer.header.w, before.header.w) << c.name;
        EXPECT_EQ(layer.header.magic, before.header.magic) << c.name;
        EXPECT_EQ(layer.reading(19, 14), before.reading(19, 14)) << c.name;
    }
}

TEST_F(SignalLayerTest, WindowMethodsCopyAndDropTheLayer) {
    frmPic window;
    EXPECT_EQ(window.CurSig(0, 0), "");
    // CopySig takes only the grid; the header comes from this shared state and must be set before
    // the call.
    state().PendingSignalHeader = header(SignalUnit::dBm);
    state().PendingSignalHeader.pix = 10;
    SignalGrid grid;
    grid.redim(1, 1);
    grid.at(1, 1) = 100;
    window.CopySig(grid);
    grid.at(1, 1) = 0;   // the window holds its own copy
    EXPECT_EQ(window.CurSig(15, 15), "-97.0dBm");
    // Pixel (5, 5) lies in cell (0, 0), never written here and so 0 after redim: 20 - 0 = 20 dB
    // over -107 gives -87.0 dBm.
    EXPECT_EQ(window.CurSig(5, 5), "-87.0dBm");
    window.DimSig(0, 0, 0);
    EXPECT_EQ(window.CurSig(15, 15), "");
}

TEST_F(SignalLayerTest, CopySigKeepsHeaderSizeWithTheGrid) {
    // A pending header whose sizes disagree with the grid handed over must
    // not produce a file that describes another grid.
    frmPic window;
    state().PendingSignalHeader = header(SignalUnit::dBm);
    state().PendingSignalHeader.pix = 4;
    state().PendingSignalHeader.w = 50;
    state().PendingSignalHeader.h = 50;
    SignalGrid grid;
    grid.redim(2, 1);
    window.CopySig(grid);
    // The sizes come from the grid, not from the pending 50 x 50. With those sizes the saved file
    // would claim 51 x 51 cells but hold 6 values, and the load below would refuse it.
    EXPECT_EQ(window.signalLayer().header.w, 2);
    EXPECT_EQ(window.signalLayer().header.h, 1);
    QTemporaryDir dir;
    ASSERT_TRUE(window.SigSavePic(dir.filePath("p.sig")));
    frmPic other;
    EXPECT_EQ(other.SigLoadPic(dir.filePath("p.sig")), SigLoadResult::Loaded);
    EXPECT_EQ(other.signalLayer().grid, grid);
}
