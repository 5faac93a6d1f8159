// The coverage option word from the setting CombSav and back, and the block
// size of the cartesian plots.
#include "coverage/CoverageOptions.h"

#include "app/StartupSettings.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "mainwindow/Shutdown.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace coverage;

namespace {

// The settings file path and programSettings() are shared by the whole process, so each test gets
// its own empty ini file and default settings, and both are reset afterwards.
class CoverageOptions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsPath = dir.filePath(QStringLiteral("vlt.ini"));
        testsupport::WriteFile(settingsPath, QByteArray());
        SetSettingsFilePath(settingsPath);
        programSettings() = ProgramSettings{};
    }
    void TearDown() override {
        SetSettingsFilePath(QString());
        programSettings() = ProgramSettings{};
    }
    // Looks the key up among the values to be saved at exit. A missing key gives an empty string,
    // so the comparison fails instead of dereferencing end().
    static QString exitValue(const QString& key) {
        const auto values = mainwindow::ExitSettingValues();
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == key; });
        return it == values.end() ? QString() : it->second;
    }

    QTemporaryDir dir;
    QString settingsPath;
};

TEST_F(CoverageOptions, AFreshInstallationUsesTheNetworkAntennasAndDrawsBigPatternsWithBackground) {
    ReadLastSettings();
    // The namespace is needed here: inside a TEST_F body the plain name means the fixture class,
    // not the function.
    EXPECT_EQ(coverage::CoverageOptions(), kCoverageOptionsDefault);
    EXPECT_TRUE(HasCoverageOption(CoverageOption::NetworkAntennas));
    EXPECT_TRUE(DrawPatternBackground());
    EXPECT_TRUE(DrawPatternsBig());
    EXPECT_FALSE(HasCoverageOption(CoverageOption::CompleteSound));
    EXPECT_FALSE(HasCoverageOption(CoverageOption::SolidBlocks));
    // 32 is bit 5 alone, the network antennas. Background and big patterns are on although no
    // other bit is set, so their bits work as negatives.
    EXPECT_EQ(exitValue(QStringLiteral("CombSav")), "32");
}

TEST_F(CoverageOptions, EightReadAtStartUpDrawsPatternsWithoutBackgroundAndIsWrittenBack) {
    // Must be stored before ReadLastSettings, which takes the option word from the file.
    WriteSetting(QStringLiteral("CombSav"), QStringLiteral("8"));
    ReadLastSettings();
    // The stored 8 replaces the default word rather than being added to it, which is why the
    // network antennas are off below.
    EXPECT_EQ(coverage::CoverageOptions(), CoverageOption::NoPatternBackground);
    EXPECT_FALSE(DrawPatternBackground());
    EXPECT_FALSE(HasCoverageOption(CoverageOption::NetworkAntennas));
    EXPECT_EQ(exitValue(QStringLiteral("CombSav")), "8");

    // Checking "Draw background" clears bit 3 only.
    SetCoverageOption(CoverageOption::SolidBlocks, true);
    // The word goes from 8 to 136 with solid blocks (128) set, and clearing 8 leaves 128.
    SetCoverageOption(CoverageOption::NoPatternBackground, false);
    EXPECT_TRUE(DrawPatternBackground());
    EXPECT_EQ(coverage::CoverageOptions(), CoverageOption::SolidBlocks);
    EXPECT_EQ(exitValue(QStringLiteral("CombSav")), "128");
}

TEST_F(CoverageOptions, TheHighestOptionBitsSurviveTheSignedSetting) {
    SetCoverageOption(CoverageOption::PngFrames | CoverageOption::NetworkStyle, true);
    EXPECT_TRUE(HasCoverageOption(CoverageOption::PngFrames));
    EXPECT_TRUE(HasCoverageOption(CoverageOption::NetworkStyle));
    // The two new bits, 0x6000, join the default 0x20. The sum is 24608, still below the signed
    // 16-bit limit of 32767.
    EXPECT_EQ(coverage::CoverageOptions(), 0x6020);
}

struct BlockCase {
    std::int16_t stored;
    int used;
};

class BlockSize : public ::testing::TestWithParam<BlockCase> {};

// No fixture resets the settings here, so the old size is put back by hand. EXPECT lets the test
// run on to that line after a mismatch, where ASSERT would return early.
TEST_P(BlockSize, StaysWithinOneToFiftyPixels) {
    const std::int16_t saved = programSettings().coverage.CombSize_px;
    programSettings().coverage.CombSize_px = GetParam().stored;
    EXPECT_EQ(CoverageBlockSize_px(), GetParam().used);
    programSettings().coverage.CombSize_px = saved;
}

// Covers both limits, the values just outside them (0 gives 1, 51 gives 50), a negative size and
// one left unchanged.
INSTANTIATE_TEST_SUITE_P(Sizes, BlockSize,
                         ::testing::Values(BlockCase{5, 5}, BlockCase{1, 1}, BlockCase{50, 50}, BlockCase{0, 1},
                                           BlockCase{-3, 1}, BlockCase{51, 50}));

} // namespace
