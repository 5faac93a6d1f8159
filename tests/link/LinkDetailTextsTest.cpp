// The four detail lines and the loss parts of a link, word for word, from a
// link state filled by hand.
#include "LinkFixture.h"

#include "link/LinkDetailTexts.h"

#include <QLocale>

using namespace linktest;
using radiolink::FillLinkDetailTexts;

namespace {

// Feeds a hand-filled link to the text builder and compares the strings it leaves behind. SetUp
// writes one complete link into the shared network and link state; each fixture test changes a few
// fields, calls FillLinkDetailTexts, and reads the outcome back from the same link state. The
// wording tests at the end need no link: they pass plain numbers to WorstReceptionText and
// PercentagesText. The default QLocale is process-wide, so fixture and wording tests alike save
// it, switch to the C locale and put it back.
class LinkDetailTexts : public LinkTest {
protected:
    // Default-constructed with the fixture, before SetUp runs, so it captures the locale that was
    // the default until then.
    QLocale savedLocale;

    void SetUp() override {
        LinkTest::SetUp();
        // The texts follow the user's decimal point; these expect ".".
        QLocale::setDefault(QLocale::c());
        network::NetworkState& n = network::state();
        // The trailing blanks must not reach the texts: the expected lines read "Alpha and Bravo".
        n.units[1].name.set(QStringLiteral("Alpha   "));
        n.units[2].name.set(QStringLiteral("Bravo"));
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);
        // Only the Bravo to Alpha gain line is expected to carry an antenna note, built from this
        // name, the reverse azimuth and the reverse antenna gain.
        n.systemExtras[2].antennaType = QStringLiteral("yagi.ant");

        radiolink::LinkState& s = link();
        // Index 1 holds the number of intervals and index 2 their spacing in metres: 10 x 1000 m
        // is 10 km, in step with the summary's Distance below. Change both together.
        s.pathProfile.elevations[1] = 10;
        s.pathProfile.elevations[2] = 1000;
        PropagationRecord& r = s.propagationRecord;
        r.frequency_MHz = 146;
        r.variabilityMode = 3;
        r.timePercent = 50;
        r.locationPercent = 60;
        r.situationPercent = 70;
        r.propagationMode = 1;
        // Statistics is what the other parts leave of the total: 120.04 - 100 - (-3.5) - 0 - 0 =
        // 23.54, shown as 23.5.
        r.totalLoss_dB = 120.04;
        r.freeSpaceLoss_dB = 100;
        r.obstructionLoss_dB = -3.5;
        r.city = 0;
        r.forest = 0;
        r.warningCode = 1;
        r.lineOfSight = 1;
        r.scatter = 0;
        r.horizonDistanceA_m = 4000;
        r.horizonDistanceB_m = 5000;
        radiolink::LinkSummary& m = s.linkSummary;
        m.Distance = 10;
        m.ForwardAzimuth = 45;
        m.ReverseAzimuth = 225;
        m.TerrainMinimum = 100;
        m.TerrainMaximum = 350.5f;
        m.ElevationAngleForward = -0.12346;
        m.SystemGainForward = 150;
        // The lower of the two gains decides the worst reception: 148 - 120.04 = 27.96, shown as
        // 28.0 dB; the forward gain would give 30.0.
        m.SystemGainReverse = 148;
        m.AntennaGainForward = 2;
        m.AntennaGainReverse = 9.5;
        m.WorstClearance = 1.24f;
        m.WorstClearanceDistance = 4;
    }
    void TearDown() override {
        QLocale::setDefault(savedLocale);
        LinkTest::TearDown();
    }
    // A reference into the live link state, so it shows the latest fill; copy it to compare across
    // two fills.
    const std::array<QString, 4>& lines() { return link().linkDetailLines; }
};

TEST_F(LinkDetailTexts, FourLinesWordForWord) {
    // The last argument is the declination in degrees, subtracted from the true azimuth: 45 - 10 =
    // 35.
    FillLinkDetailTexts(1, 2, 1, 10.0);
    EXPECT_EQ(lines()[0], QStringLiteral(" Distance between Alpha and Bravo is 10.0 km (6.2 miles)\r\n"
                                         " True North Azimuth = 45.0\u00B0, Magnetic North Azimuth = 35.0\u00B0,"
                                         " Elevation angle = -0.1235\u00B0"));
    EXPECT_EQ(lines()[1], QStringLiteral(" Terrain elevation variation is 250.5 m"));
    EXPECT_EQ(lines()[2], QStringLiteral(" Propagation mode is line-of-sight, minimum clearance 1.2F1 at 4.0km"));
    EXPECT_EQ(lines()[3],
              QStringLiteral(" Average frequency is 146.000 MHz\r\n"
                             " Free Space = 100.0 dB, Obstruction = -3.5 dB, Urban = 0.0 dB, Forest = 0.0 dB,"
                             " Statistics = 23.5 dB\r\n"
                             " Total propagation loss is 120.0 dB (interference mode (optimistic))\r\n"
                             " System gain from Alpha to Bravo is 150.0 dB\r\n"
                             " System gain from Bravo to Alpha is 148.0 dB ( yagi.ant at 225.0\u00B0 gain = 9.5 dB )\r\n"
                             " Worst reception is 28.0 dB over the required signal to meet\r\n"
                             " 50.000% of time, 60.000% of locations, 70.000% of situations\r\n"
                             " Warning 1"));
    const std::array<QString, 5> parts{QStringLiteral("Free Space = 100.0 dB"),
                                       QStringLiteral("Obstruction = -3.5 dB"), QStringLiteral("Urban = 0.0 dB"),
                                       QStringLiteral("Forest = 0.0 dB"), QStringLiteral("Statistics = 23.5 dB")};
    EXPECT_EQ(link().lossParts, parts);
}

// Without a declination there is no magnetic azimuth; the rest of line 1
// stays as it was. Without a warning, the normal propagation mode and with a
// city loss, line 4 changes accordingly.
TEST_F(LinkDetailTexts, WithoutDeclinationWarningOrInterference) {
    PropagationRecord& r = link().propagationRecord;
    r.warningCode = 0;
    r.propagationMode = 0;
    // The city loss comes out of the statistics, as the total is unchanged: 23.54 - 6.04 = 17.5.
    r.city = 6.04;
    FillLinkDetailTexts(1, 2, 1, std::nullopt);
    EXPECT_EQ(lines()[0], QStringLiteral(" Distance between Alpha and Bravo is 10.0 km (6.2 miles)\r\n"
                                         " True North Azimuth = 45.0\u00B0, Elevation angle = -0.1235\u00B0"));
    EXPECT_TRUE(lines()[3].contains(QStringLiteral("\r\n Total propagation loss is 120.0 dB\r\n")));
    EXPECT_TRUE(lines()[3].endsWith(QStringLiteral("70.000% of situations")));
    EXPECT_EQ(link().lossParts[2], QStringLiteral("Urban = 6.0 dB"));
    EXPECT_EQ(link().lossParts[4], QStringLiteral("Statistics = 17.5 dB"));
}

struct ModeCase {
    const char* name;
    std::int32_t lineOfSight, scatter;
    double horizonA_m, horizonB_m;
    float worstClearance;
    const char* line3;
};

// Line 3: line of sight, or scatter/diffraction over one or two horizons
// (two when 90 % of the path exceeds the horizon distances); the clearance
// keeps its sign.
TEST_F(LinkDetailTexts, PropagationModeLine) {
    // The path is 10 km, so the limit is 9000 m. Horizons of 4000 + 5000 m just reach it and count
    // as a single obstruction; 4000 + 4999 = 8999 m fall short and give a double horizon.
    for (const ModeCase c :
         {ModeCase{"line of sight", 1, 0, 0, 0, 0.56f, " Propagation mode is line-of-sight, minimum clearance 0.6F1 at 4.0km"},
          ModeCase{"horizons exactly 90 %", 0, 0, 4000, 5000, -0.8f,
                   " Propagation mode is diffraction, single obstruction, -0.8F1 at 4.0km"},
          ModeCase{"horizons short of 90 %", 0, 0, 4000, 4999, -0.8f,
                   " Propagation mode is diffraction, double horizon, -0.8F1 at 4.0km"},
          ModeCase{"troposcatter", 0, 1, 1000, 1000, -12.04f,
                   " Propagation mode is scatter, double horizon, -12.0F1 at 4.0km"}}) {
        // The cases share one link state, so each sets all five fields it depends on; the 4.0 km
        // comes from SetUp.
        PropagationRecord& r = link().propagationRecord;
        r.lineOfSight = c.lineOfSight;
        r.scatter = c.scatter;
        r.horizonDistanceA_m = c.horizonA_m;
        r.horizonDistanceB_m = c.horizonB_m;
        link().linkSummary.WorstClearance = c.worstClearance;
        FillLinkDetailTexts(1, 2, 1, std::nullopt);
        EXPECT_EQ(lines()[2], QString::fromUtf8(c.line3)) << c.name;
    }
}

TEST_F(LinkDetailTexts, WithoutANetOnlyLineOneSaysSo) {
    // A fill with a net comes first, so that there are loss parts for the refused one to leave
    // alone.
    FillLinkDetailTexts(1, 2, 1, std::nullopt);
    // Taken by value: a reference would compare the parts with themselves.
    const std::array<QString, 5> parts = link().lossParts;
    FillLinkDetailTexts(1, 2, 0, 10.0);
    EXPECT_EQ(lines()[0], QStringLiteral(" Unable to show details"));
    // Qt treats null and empty strings as equal, so this asks only for an empty line.
    EXPECT_EQ(lines()[1], QString());
    EXPECT_EQ(lines()[2], QString());
    EXPECT_EQ(lines()[3], QString());
    EXPECT_EQ(link().lossParts, parts);
}

struct ReceptionCase {
    double margin_dB;
    const char* text;
};

// The margin rounded to whole dB (halves to even) picks the wording; the
// amount keeps one decimal.
TEST(LinkDetailWording, WorstReception) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // Wording and amount round separately: 0.5 and -0.5 go to 0 and count as meeting the
    // requirement, while 0.6 goes to 1 and is shown as 0.6. Below the requirement the amount loses
    // its sign: -2.26 reads "2.3 dB below".
    for (const ReceptionCase c : {ReceptionCase{-0.4, "corresponds to the"}, {0.5, "corresponds to the"},
                                  {-0.5, "corresponds to the"}, {1.5, "is 1.5 dB over the"},
                                  {-2.26, "is 2.3 dB below the"}, {0.6, "is 0.6 dB over the"},
                                  {-1000, "is 1000.0 dB below the"}})
        EXPECT_EQ(radiolink::WorstReceptionText(c.margin_dB), QString::fromUtf8(c.text)) << c.margin_dB;
    // Reached even after a mismatch, because EXPECT_EQ does not leave the test; an ASSERT in the
    // loop would skip the restore.
    QLocale::setDefault(saved);
}

struct PercentagesCase {
    std::int32_t mode;
    const char* text;
};

// Spot shows only the situations; accidental and mobile add the time;
// broadcast all three. The city and forest hundreds do not count.
TEST(LinkDetailWording, PercentagesByVariabilityMode) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // Modes 102 and 203 must read like 2 and 3. The three percentages differ, so a swapped pair
    // would show.
    for (const PercentagesCase c :
         {PercentagesCase{0, "70.000% of situations"}, {1, "50.000% of time, 70.000% of situations"},
          {2, "50.000% of time, 70.000% of situations"}, {102, "50.000% of time, 70.000% of situations"},
          {3, "50.000% of time, 60.000% of locations, 70.000% of situations"},
          {203, "50.000% of time, 60.000% of locations, 70.000% of situations"}})
        EXPECT_EQ(radiolink::PercentagesText(c.mode, 50, 60, 70), QString::fromUtf8(c.text)) << c.mode;
    QLocale::setDefault(saved);
}

} // namespace
