// Every road the program shows or logs an address on: a message box, the
// status line, the coverage log and the program's log. An address without
// a login arrives byte for byte; one with a login arrives without it.
#include "core/CodePage.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageLog.h"
#include "platform/ProgramFolder.h"
#include "platform/UrlLogins.h"
#include "tests/support/AddressTables.h"
#include "tests/support/LoginGenerator.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { loggedLines() << message; }

class AddressesShown : public ::testing::Test {
protected:
    // The log's door is put in place once, as the program does at start,
    // in front of a handler that keeps what reaches it.
    static void SetUpTestSuite() {
        s_savedHandler = qInstallMessageHandler(captureLog);
        platform::HideLoginsInTheLog();
    }
    static void TearDownTestSuite() { qInstallMessageHandler(s_savedHandler); }

    void SetUp() override {
        platform::ForgetSecrets();
        ASSERT_TRUE(m_dir.isValid());
        m_savedProgramFolder = platform::ProgramFolder();
        platform::SetProgramFolder(m_dir.path());
    }
    void TearDown() override {
        SetMessageResponder({});
        platform::SetProgramFolder(m_savedProgramFolder);
    }

    // What each road makes of one text, in the road's order.
    std::vector<std::pair<const char*, QString>> throughEveryRoad(const QString& text) {
        std::vector<std::pair<const char*, QString>> seen;
        QString boxed;
        SetMessageResponder([&](const QString& shown, int) {
            boxed = shown;
            return MsgResult::Ok;
        });
        const QString heading = QStringLiteral("SRTM file not found.\n");
        ShowMessage(heading + text);
        seen.emplace_back("message", boxed.startsWith(heading) ? boxed.mid(heading.size()) : boxed);
        const QString label = QStringLiteral("Getting file from internet... ");
        SetStatusText(label + text);
        const QString line = taskState().StatusText;
        seen.emplace_back("status line", line.startsWith(label) ? line.mid(label.size()) : line);
        const QString log = m_dir.filePath(QString::fromLatin1(coverage::kCoverageLogFileName));
        QFile::remove(log);
        coverage::WriteCoverageLog(text, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
        const QStringList lines = CodePageToWide(testsupport::ReadFile(log)).split(QStringLiteral("\r\n"));
        seen.emplace_back("coverage log", lines.size() > 1 ? lines[1] : QString());
        loggedLines().clear();
        qWarning("%s", qPrintable(text));
        seen.emplace_back("program log", loggedLines().value(0));
        return seen;
    }

    QTemporaryDir m_dir;
    QString m_savedProgramFolder;
    static inline QtMessageHandler s_savedHandler = nullptr;
};

TEST_F(AddressesShown, WithoutALoginByteForByteOnEveryRoad) {
    for (const char* address : testsupport::kAddressesWithoutLogins) {
        const QString text = QString::fromUtf8(address);
        for (const auto& [road, seen] : throughEveryRoad(text))
            EXPECT_EQ(seen.toStdString(), text.toStdString()) << road;
    }
}

// The program holds each address (a setting, a box, a download) and so knows
// its login.
TEST_F(AddressesShown, WithALoginWithoutItOnEveryRoad) {
    for (const auto& c : testsupport::kAddressesWithLogins) {
        platform::RegisterLoginsOf(QString::fromUtf8(c.address));
        for (const auto& [road, seen] : throughEveryRoad(QString::fromUtf8(c.address))) {
            EXPECT_EQ(seen.toStdString(), std::string(c.shown)) << road << ": " << c.address;
            if (c.password) EXPECT_FALSE(seen.contains(QString::fromUtf8(c.password))) << road;
        }
    }
}

// Logins drawn at random with passwords of every class, in the program's
// sentences, on every road: once the program holds the address no
// 3-character piece of the password reaches the box, the status line, the
// coverage log or the program's log (but for what the rest of the sentence
// says anyway); an address without a login arrives byte for byte.
TEST_F(AddressesShown, NoPieceOfAPasswordOnAnyRoad) {
    testsupport::LoginGenerator generator(7125);
    for (int n = 0; n < 400; ++n) {
        const bool login = n % 4 != 0;
        const testsupport::DrawnAddress d = generator.next(login);
        // One line: the coverage log keeps a text a line.
        const QString text = generator.sentence(d.address).replace(QLatin1String("\r\n"), QLatin1String(" "));
        QString expected = text;
        expected.replace(d.address, d.shown);
        platform::ForgetSecrets();
        platform::RegisterLoginsOf(d.address);
        for (const auto& [road, seen] : throughEveryRoad(text)) {
            SCOPED_TRACE(road);
            if (!login) {
                ASSERT_EQ(seen.toStdString(), text.toStdString());
                continue;
            }
            for (const QString& password : {d.password, QUrl::fromPercentEncoding(d.password.toUtf8())})
                for (qsizetype i = 0; i + 3 <= password.size(); ++i) {
                    const QString piece = password.mid(i, 3);
                    if (!expected.contains(piece)) {
                        ASSERT_FALSE(seen.contains(piece)) << seen.toStdString();
                    }
                }
        }
    }
}

} // namespace
