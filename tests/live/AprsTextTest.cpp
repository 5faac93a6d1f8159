// Text from the air as the program shows it: a comment the link cut inside a
// UTF-8 character keeps its UTF-8, and characters that act on the text
// around them (direction overrides, embeddings, isolates, marks, controls)
// are shown inert on the status line, in the station text and in the path.
#include "core/TaskControl.h"
#include "live/AprsFrame.h"
#include "live/AprsLink.h"
#include "live/AprsStations.h"
#include "live/AprsText.h"
#include "live/LivePositions.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kReport = "EE1E>APRS,WIDE1-1:!4903.50N/07201.75W-";
const QString kMark = QString(QChar(live::kInertMark));

// The frame the link hands over for a line sent whole: cut at 511 bytes
// when longer.
QByteArray frameOf(const QByteArray& line) {
    QByteArray frame;
    live::AprsFrameAssembly assembly;
    assembly.feed(line + "\r\n", [&](const QByteArray& f) { frame = f; });
    return frame;
}

class AirText : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (HasFatalFailure()) return;
        live::settings().AprsFilter = 0;
        livetest::ForgetAprsStations();
        livetest::FreshUnits(4);
    }
    // The comment as the status line and the station text show it.
    void expectShown(const QByteArray& line, const QString& comment) {
        const live::AprsReport r = live::ParseAprsFrame(frameOf(line));
        ASSERT_FALSE(r.dropped);
        live::ApplyAprsReport(r);
        EXPECT_EQ(taskState().StatusText.trimmed(), QStringLiteral("[EE1E] ") + comment);
        ASSERT_EQ(live::AprsStationTable().size(), 1u);
        EXPECT_TRUE(live::AprsStationTable()[0].text.trimmed().endsWith(QStringLiteral("W-") + comment))
            << live::AprsStationTable()[0].text.toStdString();
    }
};

// A 600-byte UTF-8 comment: the link keeps 511 bytes of the frame, so the
// cut falls inside a character or between two, as the padding decides.
struct CutCase {
    const char* name;
    const char* character;   // UTF-8 of the character the comment repeats
    int padding;             // ASCII bytes before the repeats
};

class CutComments : public AirText, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutComments, KeepTheirUtf8UpToTheCut) {
    const CutCase& c = GetParam();
    const QByteArray character(c.character);
    QByteArray comment(c.padding, 'a');
    while (comment.size() < 600) comment += character;
    const QByteArray line = kReport + comment;
    ASSERT_GT(line.size(), live::kAprsFrameSlots);

    // What stays of the comment, counted by hand: whole characters, then
    // the mark when the cut fell inside one.
    const qsizetype kept = (live::kAprsFrameSlots - 1) - kReport.size() - c.padding;
    QString expected(c.padding, u'a');
    const QString one = QString::fromUtf8(character);
    for (qsizetype i = 0; i < kept / character.size(); ++i) expected += one;
    if (kept % character.size() != 0) expected += kMark;
    expectShown(line, expected);
    // Nothing of it read in the code page.
    EXPECT_FALSE(taskState().StatusText.contains(QChar(0x00C3))) << taskState().StatusText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CutComments,
    ::testing::Values(CutCase{"two_bytes_cut", "\xC3\xA9", 0}, CutCase{"two_bytes_whole", "\xC3\xA9", 1},
                      CutCase{"three_bytes_after_one", "\xE2\x9C\x93", 0},
                      CutCase{"three_bytes_after_two", "\xE2\x9C\x93", 2},
                      CutCase{"three_bytes_whole", "\xE2\x9C\x93", 1},
                      CutCase{"four_bytes_after_one", "\xF0\x9F\x93\xA1", 0},
                      CutCase{"four_bytes_after_two", "\xF0\x9F\x93\xA1", 3},
                      CutCase{"four_bytes_after_three", "\xF0\x9F\x93\xA1", 2},
                      CutCase{"four_bytes_whole", "\xF0\x9F\x93\xA1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters from the air that would act on the program's own text.
struct HostileCase {
    const char* name;
    QByteArray comment;
    QString shown;
};

class HostileComments : public AirText, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileComments, AreShownInert) {
    const HostileCase& c = GetParam();
    expectShown(kReport + c.comment, c.shown);
}

const QString M = kMark;
INSTANTIATE_TEST_SUITE_P(
    Characters, HostileComments,
    ::testing::Values(
        HostileCase{"right_to_left_override", "live \xE2\x80\xAE" "end", "live " + M + "end"},
        HostileCase{"left_to_right_override", "a\xE2\x80\xAD" "b", "a" + M + "b"},
        HostileCase{"embeddings_and_pop", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC", M + "a" + M + "b" + M},
        HostileCase{"isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", M + "a" + M + "b" + M + "c" + M},
        HostileCase{"marks", "\xE2\x80\x8E" "a\xE2\x80\x8F" "b\xD8\x9C", M + "a" + M + "b" + M},
        HostileCase{"bell_and_escape", "ring\x07 \x1B[2Jclear", "ring" + M + " " + M + "[2Jclear"},
        HostileCase{"tab_and_delete", "a\tb\x7F", "a" + M + "b" + M},
        HostileCase{"c1_in_utf8", "a\xC2\x85" "b\xC2\x9B" "c", "a" + M + "b" + M + "c"},
        HostileCase{"line_separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a" + M + "b" + M + "c"},
        HostileCase{"override_in_code_page_line", "caf\xE9 \x1B!", QStringLiteral("caf\u00E9 ") + M + "!"},
        HostileCase{"plain_right_to_left_letters", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", QStringLiteral("\u05E9\u05DC\u05D5\u05DD")}),
    [](const auto& info) { return std::string(info.param.name); });

// The digipeater path of the header is from the air too.
TEST_F(AirText, AnOverrideInThePathIsShownInert) {
    const live::AprsReport r =
        live::ParseAprsFrame(frameOf("EE1E>APRS,WIDE\xE2\x80\xAE" "1-1*:!4903.50N/07201.75W-ok"));
    ASSERT_FALSE(r.dropped);
    EXPECT_EQ(r.headerText, QStringLiteral("VL:EE1E to APRS Via WIDE") + M + QStringLiteral("1-1*"));
    live::ApplyAprsReport(r);
    ASSERT_EQ(live::AprsStationTable().size(), 1u);
    EXPECT_FALSE(live::AprsStationTable()[0].text.contains(QChar(0x202E)));
}

// Only the information field ends with the frame's CR; a CR that ends the
// path (fuzzing found one) moves the cursor in the station text like any
// other control character.
TEST_F(AirText, ACarriageReturnEndingThePathIsShownInert) {
    const live::AprsReport r = live::ParseAprsFrame(frameOf("EE1E>APRS,WIDE1-1\r:!4903.50N/07201.75W-ok"));
    ASSERT_FALSE(r.dropped);
    EXPECT_FALSE(r.headerText.contains(u'\r')) << r.headerText.toStdString();
    EXPECT_EQ(live::InertAirText(r.headerText), r.headerText);
}

} // namespace
