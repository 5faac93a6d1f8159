#pragma once
// The S-unit tests start from default program settings and read and write
// numbers in the English (United States) format; both are put back after
// each test.
#include "core/ProgramSettings.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace linktest {

class SUnitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        programSettings() = ProgramSettings{};
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        programSettings() = ProgramSettings{};
        QLocale::setDefault(QLocale::system());
    }
    // Puts the scale SU1..SU4 into the link tool's settings.
    static void useScale(float su1, float su2, float su3, float su4) {
        LinkToolSettings& s = programSettings().link;
        s.SU1_uV = su1;
        s.SU2_dB = su2;
        s.SU3_uV = su3;
        s.SU4_dB = su4;
    }
};

} // namespace linktest
