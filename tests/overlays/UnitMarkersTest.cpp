// The unit markers on a map picture drawn by the 2D renderer: which units
// show, where labels go and how they look, what each drawing mode paints,
// the icons, and placing a unit with the map's elevation. Pixels are probed
// on the picture's drawing layer; the live items are the window's own.
#include "overlays/UnitMarkers.h"

#include "core/ProgramSettings.h"
#include "core/TaskControlForTests.h"
#include "network/NetworkModel.h"
#include "network/NetworkRevision.h"
#include "network/UnitQueries.h"
#include "pictures/GdiLine.h"
#include "pictures/MapOverlays.h"
#include "pictures/MapPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "overlays/UnitMarkerRules.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/MapState.h"
#include "tests/pictures/RenderFixtures.h"

#include <QLabel>
#include <QTest>

using namespace pictures;
using namespace overlays;

namespace {

constexpr std::int32_t kFore = 0x0000FF;   // red text, cross and dot outline
constexpr std::int32_t kBack = 0xFFFF00;   // cyan box and dot
const QRgb kForeRgb = qRgb(255, 0, 0);
const QRgb kBackRgb = qRgb(0, 255, 255);

// Three icons of one colour each, as a short icon table.
std::vector<QImage> testIcons() {
    std::vector<QImage> icons;
    for (QRgb c : {qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250)}) {
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(c);
        icons.push_back(icon);
    }
    return icons;
}

class UnitMarkers : public rendertest::PictureWindowTest {
protected:
    frmPic* map = nullptr;
    std::vector<QImage> icons = testIcons();
    UnitOverlayHooks savedHooks;
    std::vector<std::int16_t> sent;
    bool positionsChanged = false;

    void SetUp() override {
        PictureWindowTest::SetUp();
        savedHooks = unitOverlayHooks();
        unitOverlayHooks().unitIcons = [this]() -> const std::vector<QImage>& { return icons; };
        unitOverlayHooks().aprsDisplayMode = [] { return false; };
        unitOverlayHooks().sendUnitPosition = [this](std::int16_t u) { sent.push_back(u); };
        programSettings().editors.UnitShowIfMember = 0;
        programSettings().overlays.UnitFontSize = 0;
        programSettings().overlays.DrawObject = false;
        // A sloping map: 10 m per column and 1 m per row from the south.
        rendertest::SetMap(160, 100, [](int c, int r) { return 10 * c + r; });
        const MapDrawResult r = DrawMapPictureWithResult(nullptr);
        ASSERT_EQ(r.outcome, MapDrawOutcome::Drawn) << r.error.toStdString();
        map = r.window;
        SetTaskCodeForTests(0);
        network::state() = network::NetworkState{};
        network::ReDimNetwork(2, 4, 1);
        network::NetworkState& s = network::state();
        s.nets[2].topology = network::kVoiceNet;   // net 2 hidden
        for (int u = 1; u <= 4; ++u) {
            s.units[u].flags = 0;
            s.units[u].foreColor = kFore;
            s.units[u].backColor = kBack;
        }
        ClearMapOverlays();
    }
    void TearDown() override {
        unitOverlayHooks() = savedHooks;
        programSettings().editors.UnitShowIfMember = 0;
        programSettings().overlays.UnitFontSize = 0;
        PictureWindowTest::TearDown();
    }

    // Unit u enabled at pixel (x, y) of the map picture, without an icon
    // (a new unit carries icon 1).
    void place(int u, int x, int y) {
        network::SetUnitIcon(std::int16_t(u), 0);
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*map, float(x), float(y), lon, lat));
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        unit.flags = network::kUnitEnabled;
    }
    QLabel* label(int u) const { return map->Label4[std::size_t(u)]; }
    QLabel* icon(int u) const { return map->Image1[std::size_t(u)]; }
    bool markerShown(int u) const { return !label(u)->isHidden() || !icon(u)->isHidden(); }
    QRgb drawn(int x, int y) const { return map->Picture1->image().pixel(x, y); }
    QRgb underneath(int x, int y) const { return map->Picture1->Picture().pixel(x, y); }
    bool layerUntouched() const { return map->Picture1->image() == map->Picture1->persistentImage(); }
};

TEST_F(UnitMarkers, TheShowFilter) {
    enum class Where { Inside, NoPosition, OffThePicture };
    struct Case {
        const char* what;
        bool enabled;
        bool showIfMember;
        int memberOf;       // 0 none, 1 the visible net, 2 the hidden net
        bool singleCall;    // DrawUnits(1, ...) instead of DrawUnits(0, ...)
        Where where;
        bool shown;
    };
    const Case cases[] = {
        {"enabled", true, false, 0, false, Where::Inside, true},
        {"disabled", false, false, 1, false, Where::Inside, false},
        {"disabled, single call", false, false, 1, true, Where::Inside, false},
        {"member of a visible net", true, true, 1, false, Where::Inside, true},
        {"member of a hidden net only", true, true, 2, false, Where::Inside, false},
        {"no member, single call", true, true, 0, true, Where::Inside, true},
        {"no position", true, false, 0, false, Where::NoPosition, false},
        {"no position, single call", true, false, 0, true, Where::NoPosition, false},
        {"off the picture", true, false, 0, false, Where::OffThePicture, false},
    };
    for (const Case& c : cases) {
        network::NetworkState& s = network::state();
        network::UnitRecord& unit = s.units[1];
        place(1, 40, 50);
        if (c.where == Where::NoPosition) unit.longitude_deg = unit.latitude_deg = 0;
        if (c.where == Where::OffThePicture) unit.longitude_deg += 1.0f;   // the map spans 0.2 degrees
        unit.flags = c.enabled ? network::kUnitEnabled : 0;
        s.membership(1, 1) = c.memberOf == 1 ? network::kMemberBit : 0;
        s.membership(2, 1) = c.memberOf == 2 ? network::kMemberBit : 0;
        programSettings().editors.UnitShowIfMember = c.showIfMember ? 1 : 0;
        ClearMapOverlays();
        DrawUnits(c.singleCall ? 1 : 0, UnitDrawMode::Repaint);
        EXPECT_EQ(markerShown(1), c.shown) << c.what;
        EXPECT_EQ(label(1)->isEnabled(), c.shown) << c.what;
        EXPECT_EQ(!layerUntouched(), c.shown) << c.what;   // the painted copy goes with it
    }
}

TEST_F(UnitMarkers, AOneUnitNetworkSkipsTheMembershipFilter) {
    network::ReDimNetwork(1, 1, 1);
    network::state().units[1].foreColor = kFore;
    place(1, 60, 40);
    programSettings().editors.UnitShowIfMember = 1;
    DrawUnits(0, UnitDrawMode::Repaint);
    EXPECT_TRUE(markerShown(1));
}

TEST_F(UnitMarkers, LabelPlacementBoxAndCaptionFollowTheStyle) {
    const int x = 80, y = 40;
    place(1, x, y);
    for (int style = 0; style < 256; ++style) {
        if ((style & 0x70) != 0) continue;   // bits 4-6 mean nothing
        network::state().units[1].labelStyle = std::uint8_t(style);
        DrawUnits(1, UnitDrawMode::Repaint);
        const int placement = (style >> 1) & 7;
        const bool transparent = style & 1, none = style & 0x80;
        SCOPED_TRACE("style " + std::to_string(style));
        EXPECT_EQ(label(1)->isHidden(), none);
        EXPECT_EQ(label(1)->text(), none ? QString() : QStringLiteral("Unit    1 "));
        if (none) {
            // No label: the cross alone is painted.
            EXPECT_EQ(drawn(x, y - 2), kForeRgb);
            EXPECT_EQ(drawn(x + 10, y + 4), underneath(x + 10, y + 4));
            continue;
        }
        const QRect r = label(1)->geometry();
        const int expectedLeft = placement == 0 ? x - r.width() / 2 : placement == 2 ? x - r.width() : x;
        EXPECT_EQ(r.left(), expectedLeft);
        EXPECT_EQ(r.top(), y);
        EXPECT_GT(r.width(), 20);
        EXPECT_EQ(label(1)->autoFillBackground(), !transparent);
        // The caption ends in a blank: the box's last column holds no ink.
        const QPoint boxEnd(r.right(), r.top() + r.height() / 2);
        if (transparent) {
            EXPECT_EQ(drawn(boxEnd.x(), boxEnd.y()), underneath(boxEnd.x(), boxEnd.y()));
        } else {
            EXPECT_EQ(drawn(boxEnd.x(), boxEnd.y()), kBackRgb);
            // The box lies exactly under the label: its corners in, the
            // pixels beside them out.
            EXPECT_EQ(drawn(r.left(), r.bottom()), kBackRgb);
            EXPECT_EQ(drawn(r.right(), r.top()), kBackRgb);
            EXPECT_EQ(drawn(r.right() + 1, r.bottom()), underneath(r.right() + 1, r.bottom()));
            EXPECT_EQ(drawn(r.left(), r.bottom() + 1), underneath(r.left(), r.bottom() + 1));
            // The label's own colours are the box's and the text's.
            EXPECT_EQ(label(1)->palette().color(QPalette::Window).rgb(), kBackRgb);
            EXPECT_EQ(label(1)->palette().color(QPalette::WindowText).rgb(), kForeRgb);
        }
        // Text was printed inside the label's rectangle.
        bool ink = false;
        for (int px = r.left(); px <= r.right() && !ink; ++px)
            for (int py = r.top(); py <= r.bottom() && !ink; ++py) {
                const QRgb p = drawn(px, py);
                ink = p != kBackRgb && p != underneath(px, py);
            }
        EXPECT_TRUE(ink);
    }
}

TEST_F(UnitMarkers, ABlankNameShowsNoLabelButItsCross) {
    place(1, 70, 30);
    network::state().units[1].name.set(QStringLiteral("   "));
    DrawUnits(0, UnitDrawMode::Repaint);
    EXPECT_TRUE(label(1)->isHidden());
    EXPECT_EQ(drawn(70, 28), kForeRgb);
    EXPECT_EQ(drawn(70, 29), kForeRgb);
    EXPECT_EQ(drawn(72, 30), kForeRgb);
    EXPECT_EQ(drawn(73, 30), underneath(73, 30));   // the end pixel of the cross
}

TEST_F(UnitMarkers, WhatEachModePaints) {
    // Unit 1 has no icon (a cross), unit 2 the first icon; both labelled.
    const QPoint cross(40, 40), iconAt(110, 40);
    place(1, cross.x(), cross.y());
    place(2, iconAt.x(), iconAt.y());
    network::SetUnitIcon(2, 1);
    // Unit 1's label starts at the unit, leaving the cross's left arm clear.
    network::state().units[1].labelStyle = 2;
    struct Case {
        int mode;
        bool aprs;
        bool clears, crossBoxText, iconPainted, dot;
    };
    const Case cases[] = {
        {0, false, false, true, true, false}, {0, true, false, false, true, false},
        {1, false, true, true, true, false},  {1, true, true, false, true, false},
        {2, false, false, false, false, true}, {2, true, false, false, false, true},
        {3, false, false, false, false, false}, {3, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.aprs ? " APRS" : ""));
        ClearMapOverlays();
        unitOverlayHooks().aprsDisplayMode = [&c] { return c.aprs; };
        const QRgb sentinel = qRgb(1, 2, 3);
        map->Picture1->image().setPixel(0, 0, sentinel);
        DrawUnits(0, c.mode);
        EXPECT_EQ(drawn(0, 0) != sentinel, c.clears);
        // The left arm of the cross (inside the trace dot in mode 2).
        EXPECT_EQ(drawn(cross.x() - 1, cross.y()) == kForeRgb, c.crossBoxText);
        // The box of unit 1's label at its blank end.
        const QRect r = label(1)->geometry();
        EXPECT_EQ(drawn(r.right(), r.top() + 1) == kBackRgb, c.crossBoxText);
        // The icon, centred on the unit, above its label.
        EXPECT_EQ(drawn(iconAt.x(), iconAt.y()) == icons[0].pixel(8, 8), c.iconPainted);
        EXPECT_EQ(icon(2)->geometry(), QRect(iconAt.x() - 8, iconAt.y() - 8, 16, 16));
        EXPECT_EQ(label(2)->geometry().top(), iconAt.y() + 8);
        // The trace dot: back colour inside, fore colour outline.
        EXPECT_EQ(drawn(cross.x() - 1, cross.y()) == kBackRgb, c.dot);
        EXPECT_EQ(drawn(cross.x() - 2, cross.y() - 1) == kForeRgb, c.dot);
        // In every mode the live items show.
        EXPECT_FALSE(label(1)->isHidden());
        EXPECT_FALSE(icon(2)->isHidden());
        EXPECT_TRUE(icon(1)->isHidden());
    }
}

TEST_F(UnitMarkers, IconNumbersChooseTheImageAndThePastTheTableTakeTheLast) {
    const QPoint at(80, 50);
    place(1, at.x(), at.y());
    struct Case {
        int number;
        int image;   // -1: a cross
    };
    for (const Case c : {Case{0, -1}, {1, 0}, {2, 1}, {3, 2}, {200, 2}}) {
        network::SetUnitIcon(1, std::int16_t(c.number));
        DrawUnits(1, UnitDrawMode::Repaint);
        SCOPED_TRACE("icon " + std::to_string(c.number));
        EXPECT_EQ(icon(1)->isHidden(), c.image < 0);
        if (c.image < 0) {
            EXPECT_EQ(drawn(at.x(), at.y() - 1), kForeRgb);
            continue;
        }
        EXPECT_EQ(drawn(at.x(), at.y()), icons[std::size_t(c.image)].pixel(0, 0));
        EXPECT_EQ(icon(1)->pixmap().toImage().pixel(3, 3), icons[std::size_t(c.image)].pixel(3, 3));
    }
    // With the program's own table (89 built-in icons or more), 200 takes
    // the last of them.
    unitOverlayHooks() = savedHooks;
    ASSERT_TRUE(unitOverlayHooks().unitIcons) << "the main window's icons are connected";
    const std::vector<QImage>& table = unitOverlayHooks().unitIcons();
    network::SetUnitIcon(1, 200);
    DrawUnits(1, UnitDrawMode::Repaint);
    const std::size_t last = std::min<std::size_t>(table.size(), 200) - 1;
    EXPECT_EQ(icon(1)->pixmap().toImage(), table[last].convertToFormat(icon(1)->pixmap().toImage().format()));
}

TEST_F(UnitMarkers, TickedUnitsAreBoldAndTheNormalFontIsLarger) {
    place(1, 30, 30);
    place(2, 100, 30);
    network::state().unitExtras[2].coverageBits = 1;
    DrawUnits(0, UnitDrawMode::Repaint);
    EXPECT_FALSE(label(1)->font().bold());
    EXPECT_TRUE(label(2)->font().bold());
    EXPECT_EQ(label(1)->font().pixelSize(), kSmallUnitFont_px);
    const int smallWidth = label(1)->width();

    programSettings().overlays.UnitFontSize = 1;
    DrawUnits(0, UnitDrawMode::Repaint);
    EXPECT_EQ(label(1)->font().pixelSize(), kNormalUnitFont_px);
    EXPECT_GT(label(1)->width(), smallWidth);
    EXPECT_EQ(map->Picture1->DrawFont().pixelSize(), kNormalUnitFont_px);
}

TEST_F(UnitMarkers, OnlyMapPicturesCarryMarkers) {
    place(1, 50, 50);
    struct Case {
        std::int16_t pictype;
        const char* source;
        bool markers;
    };
    const Case cases[] = {
        {PicType::NorthUpMap, "other.map", true},    {PicType::Calibrated, "scan.jpg", true},
        {PicType::NorthUpMap, "Stereo view", false}, {PicType::NorthUpMap, "STEREO left", false},
        {PicType::View3D, "3D", false},              {PicType::PathPicture, "path", false},
        {PicType::Uncalibrated, "photo", false},
    };
    for (const Case& c : cases) {
        frmPic* w = LoadPictureFile(QString(), c.pictype);
        CopyCorners(*map, *w);
        w->Source = QString::fromLatin1(c.source);
        DrawUnits(0, UnitDrawMode::Repaint);
        EXPECT_EQ(!w->Label4[1]->isHidden(), c.markers) << c.source;
        EXPECT_EQ(w->Picture1->image() != w->Picture1->persistentImage(), c.markers) << c.source;
        // ClearMapOverlays hides them on every kind of picture.
        ClearMapOverlays();
        EXPECT_TRUE(w->Label4[1]->isHidden()) << c.source;
        w->close();
    }
}

TEST_F(UnitMarkers, ARepaintOfOneUnitLeavesTheOthersAsLiveItemsOnly) {
    place(1, 30, 60);
    place(2, 110, 60);
    DrawUnits(0, UnitDrawMode::Paint);
    DrawUnits(2, UnitDrawMode::Repaint);
    EXPECT_FALSE(label(1)->isHidden());
    EXPECT_EQ(drawn(30, 58), underneath(30, 58));   // unit 1's cross went with the layer
    EXPECT_EQ(drawn(110, 58), kForeRgb);
}

// Ctrl with the left or right button on a unit's label chooses the radio
// link's units; other clicks are not such a choice.
TEST_F(UnitMarkers, ACtrlClickOnALabelGoesToTheRadioLink) {
    place(1, 30, 60);
    place(2, 110, 60);
    DrawUnits(0, UnitDrawMode::Paint);
    std::vector<std::pair<int, bool>> chosen;
    unitOverlayHooks().unitLabelCtrlClick = [&](int unit, bool right) { chosen.emplace_back(unit, right); };
    QTest::mouseClick(label(2), Qt::RightButton, Qt::ControlModifier, label(2)->rect().center());
    QTest::mouseClick(label(1), Qt::LeftButton, Qt::ControlModifier, label(1)->rect().center());
    QTest::mouseClick(label(1), Qt::LeftButton, Qt::NoModifier, label(1)->rect().center());
    QTest::mouseClick(label(1), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, label(1)->rect().center());
    QTest::mouseClick(map->Picture1, Qt::LeftButton, Qt::ControlModifier, QPoint(70, 20));   // beside the labels
    EXPECT_EQ(chosen, (std::vector<std::pair<int, bool>>{{2, true}, {1, false}}));
}

TEST_F(UnitMarkers, PlacingAUnitTakesTheMapElevation) {
    terrain::state().SRTMuse = 0;
    network::state().CurrentUnit = 3;
    network::state().units[3].flags = network::kUnitEnabled;
    // The map's column 37, row 64 (picture row 99 - 64): 10 * 37 + 64 m.
    float lon = 0, lat = 0;
    ASSERT_TRUE(PictureToGeo(*map, 37, 35, lon, lat));
    unitOverlayHooks().markPositionsChanged = [this] { positionsChanged = true; };
    unitOverlayHooks().gpsStatus = [] { return std::int32_t(0); };
    // A placed unit moves its links: the network's revision moves on, so an
    // open link window computes its figures again.
    const std::uint64_t revision = network::NetworkRevision();
    SetUnitPosition(lon, lat);
    EXPECT_GT(network::NetworkRevision(), revision);
    const network::UnitRecord& unit = network::state().units[3];
    EXPECT_EQ(unit.longitude_deg, lon);
    EXPECT_EQ(unit.latitude_deg, lat);
    EXPECT_NEAR(unit.elevation_m, 10 * 37 + 64, 0.05);
    EXPECT_FALSE(label(3)->isHidden());
    EXPECT_TRUE(positionsChanged);
    EXPECT_TRUE(sent.empty());

    // Off the map: 0 m, and no marker on this picture. With the position
    // channel on, the new position is sent.
    unitOverlayHooks().gpsStatus = [] { return std::int32_t(kGpsMulticastBit); };
    SetUnitPosition(lon + 1.0f, lat);
    EXPECT_EQ(unit.elevation_m, 0.0f);
    EXPECT_TRUE(label(3)->isHidden());
    EXPECT_EQ(sent, std::vector<std::int16_t>{3});
}

TEST_F(UnitMarkers, DrawLineGdiUsesThePenButNotItsColour) {
    PictureBox* box = map->Picture1;
    box->Pen() = GdiPen{qRgb(9, 9, 9), 2, GdiLineStyle::Solid};
    DrawLineGdi(box, 10.5, 20, 20, 20, 0x00FF00);
    EXPECT_EQ(box->Pen().colour, qRgb(9, 9, 9));
    EXPECT_EQ(drawn(10, 20), qRgb(0, 255, 0));
    EXPECT_EQ(drawn(10, 21), qRgb(0, 255, 0));   // two pixels wide
    // The last pixel of the line is 19; its square reaches 20, no further.
    EXPECT_EQ(drawn(20, 21), qRgb(0, 255, 0));
    EXPECT_EQ(drawn(21, 20), underneath(21, 20));
    EXPECT_EQ(drawn(9, 20), underneath(9, 20));
}

} // namespace
