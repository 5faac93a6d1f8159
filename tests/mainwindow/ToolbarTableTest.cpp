#include "mainwindow/ToolbarTable.h"

#include <gtest/gtest.h>

#include <array>

using namespace mainwindow;

namespace {

QString actBut(const char* text) { return QString::fromLatin1(text); }

ToolbarFlags defaultFlags() { return ToolbarFlagsFromActBut(actBut(kActButDefault)); }

// The buttons a fresh installation shows, written out here rather than taken
// from the table: the file, map and picture commands, copy and paste as new,
// merge, grey scale, distance scale, fit map, elevation grid, peak, show
// networks, the radio link, polar, cartesian and visual coverage, the network
// manager, GPS and internet options, and Stop.
struct DefaultButton {
    int k;
    const char* toolTip;
};
const DefaultButton kShownByDefault[] = {
    {0, "New networks"},        {1, "Open networks"},
    {2, "Save networks"},       {4, "Networks properties"},
    {5, "Units properties"},    {6, "Open map"},
    {7, "Save map as..."},      {8, "Map properties"},
    {9, "Previous map"},        {10, "Next map"},
    {11, "New picture"},        {12, "Open picture"},
    {13, "Save picture as..."}, {14, "Picture properties"},
    {15, "Print"},              {16, "Copy"},
    {18, "Paste as new picture"}, {19, "Merge pictures..."},
    {27, "Force gray scale"},   {29, "Distance scale"},
    {31, "Fit map to picture/selection"}, {33, "Elevation grid"},
    {35, "Find peak elevation"}, {37, "Show networks"},
    {42, "Radio link"},         {43, "Polar radio coverage"},
    {44, "Cartesian radio coverage"}, {49, "Visual coverage"},
    {53, "Network manager"},    {59, "GPS options"},
    {61, "Internet options"},   {63, "Stop"},
};

TEST(ActBut, DefaultShowsTheDefaultButtonsAndHidesLandCover) {
    const ToolbarFlags flags = defaultFlags();
    std::array<bool, kToolbarButtonCount> expected{};
    for (const DefaultButton& b : kShownByDefault) {
        expected[std::size_t(b.k)] = true;
        EXPECT_STREQ(ToolbarButtons()[std::size_t(b.k)].toolTip, b.toolTip) << "button " << b.k;
    }
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        EXPECT_EQ(flags[k], expected[std::size_t(k)]) << "button " << k << " " << ToolbarButtons()[k].toolTip;
        // The table's own mark says the same.
        EXPECT_EQ(ToolbarButtons()[k].shownByDefault, expected[std::size_t(k)]) << "button " << k;
    }
    EXPECT_FALSE(flags[kLandCoverEntry]);
    EXPECT_TRUE(flags[kStopButton]);
}

TEST(ActBut, DefaultButtonsAreTheFamiliarSet) {
    const ToolbarFlags flags = defaultFlags();
    for (int k : {0, 1, 2, 4, 5, 6, 15, 16, 18, 27, 29, 31, 33, 35, 37, 42, 43, 44, 49, 53, 59, 61})
        EXPECT_TRUE(flags[k]) << k;
    for (int k : {3, 17, 20, 26, 32, 34, 36, 38, 41, 45, 48, 52, 58, 60, 62}) EXPECT_FALSE(flags[k]) << k;
}

struct MalformedCase {
    const char* name;
    QString text;
};

class MalformedActBut : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedActBut, FallsBackToTheDefaultAsAWhole) {
    EXPECT_EQ(ToolbarFlagsFromActBut(GetParam().text), defaultFlags());
}

INSTANTIATE_TEST_SUITE_P(Lengths, MalformedActBut,
                         ::testing::Values(MalformedCase{"all_ones_63", QString(63, QLatin1Char('1'))},
                                           MalformedCase{"all_ones_65", QString(65, QLatin1Char('1'))},
                                           MalformedCase{"all_zeros_63", QString(63, QLatin1Char('0'))},
                                           MalformedCase{"empty", QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActBut, CharactersAreReadOneByOne) {
    QString text(64, QLatin1Char('0'));
    text[0] = QLatin1Char('x');   // not a number: button 0 stays shown
    text[1] = QLatin1Char('1');
    text[2] = QLatin1Char('2');   // a number other than 1 hides
    text[62] = QLatin1Char('1');  // button 62
    text[63] = QLatin1Char('1');  // the "Land cover" label
    const ToolbarFlags flags = ToolbarFlagsFromActBut(text);
    EXPECT_TRUE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_FALSE(flags[2]);
    EXPECT_FALSE(flags[3]);
    EXPECT_TRUE(flags[62]);
    EXPECT_TRUE(flags[kStopButton]);   // never stored, always shown
    EXPECT_TRUE(flags[kLandCoverEntry]);
}

TEST(ActBut, WrittenTextLeavesStopOutAndReadsBackTheSame) {
    ToolbarFlags flags;
    flags.fill(false);
    flags[0] = flags[40] = flags[62] = flags[kLandCoverEntry] = true;
    flags[kStopButton] = true;
    const QString text = ActButFromToolbarFlags(flags);
    ASSERT_EQ(text.size(), 64);
    EXPECT_EQ(text[0], QLatin1Char('1'));
    EXPECT_EQ(text[40], QLatin1Char('1'));
    EXPECT_EQ(text[62], QLatin1Char('1'));
    EXPECT_EQ(text[63], QLatin1Char('1'));
    EXPECT_EQ(text.count(QLatin1Char('1')), 4);
    EXPECT_EQ(ToolbarFlagsFromActBut(text), flags);
    EXPECT_EQ(ActButFromToolbarFlags(defaultFlags()), actBut(kActButDefault));
}

TEST(ToolbarTable, GroupsAndTheirColours) {
    EXPECT_TRUE(StartsToolbarGroup(6));
    EXPECT_TRUE(StartsToolbarGroup(63));
    EXPECT_FALSE(StartsToolbarGroup(0));
    EXPECT_EQ(ToolbarGroupColor(0), QColor(255, 220, 220));
    EXPECT_EQ(ToolbarGroupColor(10), QColor(200, 255, 220));
    EXPECT_EQ(ToolbarGroupColor(15), QColor(200, 255, 255));
    EXPECT_EQ(ToolbarGroupColor(32), QColor(255, 255, 200));
    EXPECT_EQ(ToolbarGroupColor(33), QColor(200, 225, 255));
    EXPECT_EQ(ToolbarGroupColor(58), QColor(255, 200, 200));
    EXPECT_EQ(ToolbarGroupColor(62), QColor(200, 255, 255));
    EXPECT_EQ(ToolbarGroupColor(kLandCoverEntry), QColor(200, 255, 200));
}

} // namespace
