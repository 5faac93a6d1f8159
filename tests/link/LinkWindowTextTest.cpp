// The radio link window's budget texts and height steps.
#include "link/LinkWindowText.h"

#include "core/Language.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace radiolink;

namespace {

// This is the micro sign U+00B5, not the Greek letter mu; the two look alike but compare as
// different strings.
const QString kMicrovolt = QStringLiteral("\u00B5V");

// Kilowatts begin above 1000 W, so 1000 itself stays in watts. The level is 30 + 10 log10(P), for
// example 31.76 + 30 for 1500 W. Zero has no logarithm and therefore gives no level text. Trailing
// zeros are dropped: 1000.5 W is 60.002 dBm, shown as 60.
TEST(LinkWindowText, TxPowerInWattsOrKilowatts) {
    const struct {
        float power_W;
        const char* text;
        const char* level;   // nullptr: no dBm text
    } cases[] = {
        {1500, "1.5 kW", "61.76 dBm"},
        {1000, "1000 W", "60 dBm"},
        {1000.5f, "1.0005 kW", "60 dBm"},
        {12345.67f, "12.3457 kW", "70.92 dBm"},
        {10, "10 W", "40 dBm"},
        {0.5f, "0.5 W", "26.99 dBm"},
        {0.001f, "0.001 W", "0 dBm"},   // just above 1 mW in single precision
        {0.0005f, "0.0005W", "-3.01 dBm"},
        {0, "0W", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power_W);
        EXPECT_EQ(TxPowerText(c.power_W), QString::fromUtf8(c.text));
        const std::optional<QString> level = TxPowerLevelText(c.power_W);
        if (c.level)
            EXPECT_EQ(level.value_or(QString()), QString::fromUtf8(c.level));
        else
            EXPECT_FALSE(level.has_value());
    }
}

// EIRP is the power times 10^((gain - loss) / 10), and ERP is about 0.61 of it. EIRP alone picks
// the unit for both texts, so an ERP of 610 W is written as 0.61 kW beside an EIRP of 1 kW.
TEST(LinkWindowText, RadiatedPowerSwitchesToKilowattsAtOneKilowatt) {
    const struct {
        float power_W;
        double gain_dBi, loss_dB;
        const char* eirp;
        const char* erp;
    } cases[] = {
        {1000, 3, 3, "EIRP=1 kW", "ERP=0.61 kW"},
        {10, 2, 0.5, "EIRP=14.13 W", "ERP=8.61 W"},    // 10 x 10^0.15 = 14.125
        {500, 10, 7, "EIRP=997.63 W", "ERP=608.32 W"}, // just under 1 kW stays in W
        {50, 20, 0, "EIRP=5 kW", "ERP=3.05 kW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eirp);
        const std::optional<RadiatedPowerTexts> t = RadiatedPowerText(c.power_W, c.gain_dBi, c.loss_dB);
        // Fatal, because the optional is dereferenced next.
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->eirp, QString::fromUtf8(c.eirp));
        EXPECT_EQ(t->erp, QString::fromUtf8(c.erp));
    }
}

// The second argument is the total loss, not the addition: 0.75 against 0.5 shows + 0.25. A lower
// total turns the sign, and equal values show no second term. These inputs are exact in binary, so
// the differences carry no rounding tail.
TEST(LinkWindowText, LineLossShowsWhatTheHeightOverrideAdds) {
    EXPECT_EQ(LineLossText(0.5f, 0.5f), QStringLiteral("0.5 dB"));
    EXPECT_EQ(LineLossText(0.5f, 0.75f), QStringLiteral("0.5 + 0.25 dB"));
    EXPECT_EQ(LineLossText(2.0f, 1.5f), QStringLiteral("2 - 0.5 dB"));
    EXPECT_EQ(LineLossText(1.25f, 1.25f + 0.125f), QStringLiteral("1.25 + 0.125 dB"));
}

TEST(LinkWindowText, ReceiverThresholdInMicrovoltsAndDbm) {
    EXPECT_EQ(ThresholdMicrovoltText(-107), QStringLiteral("1") + kMicrovolt);
    EXPECT_EQ(ThresholdLevelText(-107), QStringLiteral("-107 dBm"));
    EXPECT_EQ(ThresholdMicrovoltText(-101), QStringLiteral("1.9953") + kMicrovolt);   // 10^(6/20)
    // 1 µV corresponds to -107 dBm, so this is 10^(-13.5/20) = 0.21135, cut to four decimals by
    // rounding.
    EXPECT_EQ(ThresholdMicrovoltText(-120.5f), QStringLiteral("0.2113") + kMicrovolt);
    EXPECT_EQ(ThresholdLevelText(-120.5f), QStringLiteral("-120.5 dBm"));
}

TEST(LinkWindowText, RequiredFieldStrengthFromTheThreshold) {
    // -107 dBm at 100 MHz with an isotropic antenna and no line loss:
    // -107 + 77.21 + 40 = 10.21 dBµV/m; a 6 dBi antenna needs 6 dB less,
    // 2 dB of cable 2 dB more.
    EXPECT_NEAR(RequiredEField_dBuVpm(-107, 0, 0, 100), 10.21, 1e-4);
    // The line loss comes before the gain in the argument list: 10.21 + 2 - 6 = 6.21.
    EXPECT_NEAR(RequiredEField_dBuVpm(-107, 2, 6, 100), 6.21, 1e-4);
    EXPECT_EQ(RequiredEFieldText(10.21f), QStringLiteral("10.21 dB") + kMicrovolt + QStringLiteral("/m"));
}

// The second argument is a pattern value in dB added to the gain: 6.2 - 20 = -13.8 dBi. dBd is
// 2.15 lower and rounded to a tenth, so 4.05 shows as 4 and -15.95 as -16.
TEST(LinkWindowText, AntennaGainInDbiAndDbd) {
    const AntennaGainTexts g = AntennaGainText(6.2f, 0);
    EXPECT_EQ(g.dBi, QStringLiteral("6.2 dBi"));
    EXPECT_EQ(g.dBd, QStringLiteral("4 dBd"));
    const AntennaGainTexts back = AntennaGainText(6.2f, -20);
    EXPECT_EQ(back.dBi, QStringLiteral("-13.8 dBi"));
    EXPECT_EQ(back.dBd, QStringLiteral("-16 dBd"));
}

// The step is taken in half metres and then rounded: 10.2 up is 20.4 + 1 = 21.4, rounded to 21, or
// 10.5 m. The result is kept within 0.5 to 99999 m.
TEST(LinkWindowText, HalfMetreSteps) {
    const struct {
        double from_m;
        bool up;
        double to_m;
    } cases[] = {
        {10.2, true, 10.5},  {10.2, false, 9.5},
        {10.25, true, 11},   // 21.5 rounds to the even 22
        {10.25, false, 10},  // 19.5 rounds to the even 20
        {99999, true, 99999}, {0.5, false, 0.5},
        {0, false, 0.5},     // text that was no number counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_m << (c.up ? " up" : " down"));
        EXPECT_DOUBLE_EQ(HalfMetreStep_m(c.from_m, c.up), c.to_m);
    }
}

TEST(LinkWindowText, PageSteps) {
    constexpr int kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4;
    EXPECT_DOUBLE_EQ(PageStepSize_m(kShift), 0.1);
    EXPECT_DOUBLE_EQ(PageStepSize_m(kCtrl), 10);
    EXPECT_DOUBLE_EQ(PageStepSize_m(kNone), 1);
    EXPECT_DOUBLE_EQ(PageStepSize_m(kShift | kCtrl), 1);   // only a single modifier changes the step
    EXPECT_DOUBLE_EQ(PageStepSize_m(kAlt), 1);

    const struct {
        double from_m;
        int shift;
        bool up;
        double to_m;
    } cases[] = {
        {123, kCtrl, true, 130},
        {2.03, kShift, false, 1.9},
        {7.6, kNone, true, 9},
        {7.6, kNone, false, 7},
        {0.8, kNone, false, 0.5},   // clamped to the lowest height
        {99995, kCtrl, true, 99999},
    };
    // The height is stepped first and then rounded to a multiple of the step: 123 with Ctrl is
    // 12.3 + 1 = 13.3, rounded to 13, or 130 m. So 7.6 moves down to 7, less than a full step.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_m << " shift " << c.shift << (c.up ? " up" : " down"));
        // A tolerance is needed since multiples of 0.1 are not exact in binary.
        EXPECT_NEAR(PageStep_m(c.from_m, PageStepSize_m(c.shift), c.up), c.to_m, 1e-9);
    }
}

// An override of 0 means that the system's height applies. Rounding to three decimals comes first,
// so 12.0004 becomes 12 and counts as equal, while 12.01 stays an override.
TEST(LinkWindowText, TypedHeightEqualToTheSystemsClearsTheOverride) {
    EXPECT_EQ(HeightOverride_m(RoundHalfEven(12.0004, 3), 12), 0.0f);
    EXPECT_EQ(HeightOverride_m(RoundHalfEven(12.01, 3), 12), 12.01f);
    EXPECT_EQ(HeightOverride_m(RoundHalfEven(2.5, 3), 2.5f), 0.0f);
}

TEST(LinkWindowText, NumbersFollowTheUsersDecimalPoint) {
    // A default-constructed QLocale holds the current default, so it must be taken before the
    // change.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TxPowerText(1500), QStringLiteral("1,5 kW"));
    EXPECT_EQ(TxPowerText(1000), QStringLiteral("1000 W"));   // and no group separator
    EXPECT_EQ(LineLossText(0.5f, 0.75f), QStringLiteral("0,5 + 0,25 dB"));
    // The default locale is shared by the whole process; left German, it would put commas into the
    // texts of later tests.
    QLocale::setDefault(saved);
}

} // namespace
