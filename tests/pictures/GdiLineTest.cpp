// Lines as the window system draws them: halves rounded to even, the end
// pixel left alone, dotted and wide pens.
#include "pictures/GdiLine.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace pictures;

namespace {

// Both colours carry full alpha because QImage::pixel() returns opaque values for Format_RGB32, so
// a plain == against them works.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kInk = 0xFF102030u;

QImage blank(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Matches the exact ink colour and gathers coordinates in a set, so comparisons ignore drawing
// order and cannot show a pixel painted twice.
std::set<std::pair<int, int>> inked(const QImage& image) {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kInk) pixels.insert({x, y});
    return pixels;
}

struct RoundCase {
    double in;
    int out;
};

TEST(GdiLine, CoordinatesRoundHalvesToEven) {
    // Halves go to the even neighbour, so 10.5 falls to 10 while 11.5 rises to 12. Values beyond
    // the int range stop at its limits; the lowest is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    for (const RoundCase c : {RoundCase{10.5, 10}, {11.5, 12}, {-0.5, 0}, {-1.5, -2}, {2.49, 2}, {2.51, 3},
                              {7.0, 7}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}})
        EXPECT_EQ(RoundPixel(c.in), c.out) << c.in;
}

TEST(GdiLine, TheEndPixelIsNotSet) {
    struct Case {
        QPoint from, to;
        std::vector<QPoint> pixels;
    };
    // The vectors compare in order, so each line must be walked from its start. Reversing a line
    // changes its pixels: 2 to 6 sets 2..5, but 6 to 2 sets 6..3. Equal ends give an empty list.
    const Case cases[] = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {{1, 1}, {1, 4}, {{1, 1}, {1, 2}, {1, 3}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(GdiLinePixels(c.from, c.to), c.pixels) << c.from.x() << "," << c.from.y();
}

TEST(GdiLine, AStartAtTenAndAHalfStartsAtPixelTen) {
    QImage image = blank();
    DrawGdiLine(image, GdiPen{kInk, 1, GdiLineStyle::Solid}, 10.5, 5, 14, 5);
    EXPECT_EQ(inked(image), (std::set<std::pair<int, int>>{{10, 5}, {11, 5}, {12, 5}, {13, 5}}));

    image = blank();
    // 11.5 rounds to 12, so only 12 and 13 remain before the unset end at 14.
    DrawGdiLine(image, GdiPen{kInk, 1, GdiLineStyle::Solid}, 11.5, 5, 14, 5);
    EXPECT_EQ(inked(image), (std::set<std::pair<int, int>>{{12, 5}, {13, 5}}));
}

TEST(GdiLine, JoinedLinesSetEveryPixelOnce) {
    // A closed square drawn as four lines: each corner is the start of one
    // line and the unset end of another.
    const std::vector<QPoint> corners{{3, 3}, {12, 3}, {12, 9}, {3, 9}};
    // A multiset keeps repeats, so a corner set by two lines would show as a count of 2.
    std::multiset<std::pair<int, int>> visits;
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (const QPoint& p : GdiLinePixels(corners[i], corners[(i + 1) % corners.size()])) visits.insert({p.x(), p.y()});
    // The sides give 9 + 6 + 9 + 6 = 30 pixels, each side leaving its last corner to the next.
    EXPECT_EQ(visits.size(), std::size_t(2 * 9 + 2 * 6));
    for (const auto& p : visits) EXPECT_EQ(visits.count(p), 1u) << p.first << "," << p.second;
}

TEST(GdiLine, DottedPensSetThreeAndLeaveThree) {
    QImage image = blank();
    DrawGdiLine(image, GdiPen{kInk, 1, GdiLineStyle::Dotted}, 0, 2, 14, 2);
    std::set<std::pair<int, int>> expected;
    // The pattern starts set at the first pixel: 0-2 on, 3-5 off, 6-8 on, 9-11 off. The last run
    // is cut to 12 and 13 because 14 is the end.
    for (int x : {0, 1, 2, 6, 7, 8, 12, 13}) expected.insert({x, 2});
    EXPECT_EQ(inked(image), expected);
}

TEST(GdiLine, WidePensStampTheirWidthAroundEachPixel) {
    struct Case {
        int width;
        int low, high;   // rows covered around the line's row 10
    };
    for (const Case c : {Case{2, 10, 11}, {3, 9, 11}, {4, 9, 12}}) {
        QImage image = blank();
        // Dotted wider than one pixel draws solid.
        DrawGdiLine(image, GdiPen{kInk, c.width, GdiLineStyle::Dotted}, 5, 10, 15, 10);
        std::set<std::pair<int, int>> expected;
        // The thin line covers x = 5..14, and the square adds (width - 1) / 2 before and width / 2
        // after. Width 4 therefore spans 4..16, the extra pixel of an even width falling on the
        // right and below.
        const int lowX = 5 - (c.width - 1) / 2, highX = 14 + c.width / 2;
        for (int y = c.low; y <= c.high; ++y)
            for (int x = lowX; x <= highX; ++x) expected.insert({x, y});
        EXPECT_EQ(inked(image), expected) << "width " << c.width;
    }
}

TEST(GdiLine, WideLinesInAnyDirectionCoverTheSquaresOfTheirPixels) {
    // The squares stamped on every pixel of the thin line, as the oracle.
    const std::vector<std::pair<QPoint, QPoint>> lines{
        {{5, 5}, {30, 12}}, {{30, 25}, {6, 3}}, {{20, 2}, {14, 27}}, {{3, 26}, {33, 4}}, {{10, 10}, {11, 24}}};
    for (const int width : {2, 3, 4}) {
        for (const auto& [from, to] : lines) {
            for (const bool nearEdge : {false, true}) {
                // Near the edge some squares fall off the picture.
                const QPoint shift = nearEdge ? QPoint(-6, -3) : QPoint(0, 0);
                // The shift moves (5, 5) to (-1, 2), so the walk itself starts outside the
                // picture.
                QImage image = blank();
                DrawGdiLine(image, GdiPen{kInk, width, GdiLineStyle::Solid}, from.x() + shift.x(), from.y() + shift.y(),
                            to.x() + shift.x(), to.y() + shift.y());
                std::set<std::pair<int, int>> expected;
                for (const QPoint& p : GdiLinePixels(from + shift, to + shift))
                    for (int oy = -(width - 1) / 2; oy <= width / 2; ++oy)
                        for (int ox = -(width - 1) / 2; ox <= width / 2; ++ox) {
                            const QPoint q = p + QPoint(ox, oy);
                            // Squares are clipped pixel by pixel, so one that is partly outside
                            // still contributes its inside part.
                            if (image.rect().contains(q)) expected.insert({q.x(), q.y()});
                        }
                EXPECT_EQ(inked(image), expected) << "width " << width << " from " << from.x() << "," << from.y();
            }
        }
    }
}

TEST(GdiLine, PixelsOffThePictureAreSkipped) {
    QImage image = blank(10, 10);
    DrawGdiLine(image, GdiPen{kInk, 3, GdiLineStyle::Solid}, -5, 0, 15, 0);
    EXPECT_EQ(inked(image).size(), 20u);   // rows 0 and 1 of all ten columns
    // The image is not cleared first, so an unchanged count of 20 shows that this line added no
    // ink.
    DrawGdiLine(image, GdiPen{kInk, 1, GdiLineStyle::Solid}, 1e9, 1e9, -1e9, 5);
    EXPECT_EQ(inked(image).size(), 20u);   // too far off to walk: nothing
}

TEST(GdiLine, TheTraceDotIsAFilledRoundDotOfRadiusTwo) {
    constexpr QRgb kFill = 0xFF00FFFFu;
    QImage image = blank();
    DrawDot(image, 10, 10, kInk, kFill);
    // Rows from y = 8 down to 12: '.' untouched, 'o' outline, '#' fill.
    const char* rows[] = {".ooo.", "o###o", "o###o", "o###o", ".ooo."};
    for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx) {
            const char want = rows[dy][dx];
            const QRgb expected = want == 'o' ? kInk : want == '#' ? kFill : kWhite;
            // The corners must stay white, which tells the round dot from a filled square.
            EXPECT_EQ(image.pixel(8 + dx, 8 + dy), expected) << dx << "," << dy;
        }
    // The outline has 3 + 2 + 2 + 2 + 3 = 12 pixels; counting over the whole image also rules out
    // ink outside the 5 x 5 block.
    EXPECT_EQ(inked(image).size(), 12u);
}

TEST(GdiLine, ProgramColoursHaveRedInTheLowByte) {
    EXPECT_EQ(RgbOfProgramColour(0x0000FF), qRgb(255, 0, 0));
    EXPECT_EQ(RgbOfProgramColour(0x00FF00), qRgb(0, 255, 0));
    EXPECT_EQ(RgbOfProgramColour(0xFF0000), qRgb(0, 0, 255));
    // Three different bytes show the full swap: 0x56 is red, 0x34 stays green and 0x12 is blue.
    EXPECT_EQ(RgbOfProgramColour(0x123456), qRgb(0x56, 0x34, 0x12));
}

} // namespace
