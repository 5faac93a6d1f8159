// Sentences assembled from the bytes a receiver sends, in any pieces.
#include "live/NmeaAssembly.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// "$" + body + "*" + checksum, as a receiver writes it.
QByteArray sentence(const QByteArray& body, bool lowerCase = false) {
    // The flag changes only the case of the checksum digits; the body they were computed from
    // stays as given.
    const QByteArray hex = livetest::NmeaChecksum(body);
    return "$" + body + "*" + (lowerCase ? hex.toLower() : hex);
}

// Defined ahead of kWhole and kStored, which are built from it: objects at namespace scope in one
// file are initialised in order of definition.
const QByteArray kRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

struct Feed {
    QList<QByteArray> taken;
    bool any = false;
    void operator()(live::NmeaAssembly& st, const QByteArray& bytes, bool verify) {
        // The |= always evaluates its right side, so every read is fed, and any stays true once
        // one read has reported a sentence.
        any |= live::FeedNmeaBytes(st, bytes, verify, [this](const QByteArray& s) { taken << s; });
    }
};

struct Case {
    const char* name;
    QList<QByteArray> reads;
    bool verify;
    int sentences;              // how many reach the parser
    QByteArray first;           // the first one, when any
};

class Assembly : public ::testing::TestWithParam<Case> {};

TEST_P(Assembly, HandsOverCompleteSentences) {
    const Case& c = GetParam();
    live::NmeaAssembly st;
    Feed feed;
    // One state runs through all reads of a case, so a sentence begun in one read can be finished
    // by a later one.
    for (const QByteArray& r : c.reads) feed(st, r, c.verify);
    // Must stop the test on a mismatch, because front() below needs a non-empty list.
    ASSERT_EQ(feed.taken.size(), c.sentences);
    EXPECT_EQ(feed.any, c.sentences > 0);
    if (c.sentences > 0) {
        EXPECT_EQ(feed.taken.front(), c.first);
    }
}

const QByteArray kWhole = sentence(kRmc);
const QByteArray kStored = "$" + kRmc + kWhole.right(2);   // "*" not stored

// "*00" does not match the body, so it is dropped when checked but handed over with its digits as
// received when unchecked. Without a star nothing comes out in either mode. The noise row gives
// its length, 16, and holds a star and a line end but no "$".
INSTANTIATE_TEST_SUITE_P(
    Reads, Assembly,
    ::testing::Values(
        Case{"cr_lf", {kWhole + "\r\n"}, true, 1, kStored},
        Case{"lf_only", {kWhole + "\n"}, true, 1, kStored},
        Case{"two_in_one_read", {kWhole + "\r\n" + kWhole + "\r\n"}, true, 2, kStored},
        Case{"split_over_reads", {kWhole.left(20), kWhole.mid(20, 30), kWhole.mid(50) + "\r\n"}, true, 1, kStored},
        Case{"lower_case_checksum", {sentence(kRmc, true) + "\r\n"}, true, 1, "$" + kRmc + sentence(kRmc, true).right(2)},
        Case{"no_star_never_taken", {"$" + kRmc + "\r\n"}, false, 0, {}},
        Case{"no_star_checked", {"$" + kRmc + "\r\n"}, true, 0, {}},
        Case{"bad_checksum", {"$" + kRmc + "*00\r\n"}, true, 0, {}},
        Case{"bad_checksum_unchecked", {"$" + kRmc + "*00\r\n"}, false, 1, "$" + kRmc + "00"},
        Case{"not_hex_after_star", {"$" + kRmc + "*ZZ\r\n"}, true, 0, {}},
        Case{"noise_before", {QByteArray("\x01\xff garbage *12\r\n", 16) + kWhole + "\r\n"}, true, 1, kStored},
        Case{"nothing_without_dollar", {"GPRMC,1*00\r\n"}, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The body has 106 characters, 110 with "$", "*" and two digits. Unchecked, exactly
// kNmeaMaxSentence characters come out; checked, nothing does.
TEST(Assembly, LongSentenceIsCutAndThenFailsItsCheck) {
    const QByteArray body = "GPGGA," + QByteArray(100, '1');
    live::NmeaAssembly st;
    Feed unchecked;
    unchecked(st, sentence(body) + "\r\n", false);
    ASSERT_EQ(unchecked.taken.size(), 1);
    EXPECT_EQ(unchecked.taken.front().size(), live::kNmeaMaxSentence);
    Feed checked;
    checked(st, sentence(body) + "\r\n", true);
    EXPECT_TRUE(checked.taken.isEmpty());
}

TEST(Assembly, ControlAndHighBytesCountInTheChecksumOnly) {
    const QByteArray body = QByteArray("GPRMC,1\x07\x80,A", 11);
    live::NmeaAssembly st;
    Feed feed;
    feed(st, sentence(body) + "\r\n", true);
    ASSERT_EQ(feed.taken.size(), 1);
    EXPECT_TRUE(feed.taken.front().startsWith("$GPRMC,1,A"));
    // The same sentence with the high bit of one byte flipped fails.
    QByteArray flipped = sentence(body);
    // Index 9 is the body's 0x80 byte, shifted by one for the "$". Clearing it changes the XOR,
    // while the checksum digits stay those of the old body.
    flipped[9] = char(0x00);
    Feed bad;
    bad(st, flipped + "\r\n", true);
    EXPECT_TRUE(bad.taken.isEmpty());
}

TEST(Assembly, FailedSentenceIsCheckedAgainOnEveryLineEnd) {
    live::NmeaAssembly st;
    Feed feed;
    feed(st, "$" + kRmc + "*00\r\r\r", true);
    EXPECT_TRUE(feed.taken.isEmpty());
    // Still set after three line ends, so a failed check does not clear the star's position.
    EXPECT_GT(st.starPosition, 0);
}

TEST(Assembly, MegabytesOfNoiseStayBounded) {
    QByteArray noise(4 << 20, '\0');
    // A repeatable byte pattern instead of random data: i = 1 gives 7919 & 0xFF = 239.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((quint32(i) * 7919u + (quint32(i) >> 7)) & 0xFFu);
    live::NmeaAssembly st;
    Feed feed;
    feed(st, noise, true);
    EXPECT_LE(st.text.size(), live::kNmeaMaxSentence);
    // The leading line end closes whatever the noise left open. Only the last sentence is
    // compared, since noise could pass a check by chance.
    feed(st, "\r\n" + kWhole + "\r\n", true);
    ASSERT_FALSE(feed.taken.isEmpty());
    EXPECT_EQ(feed.taken.back(), kStored);
}

} // namespace
