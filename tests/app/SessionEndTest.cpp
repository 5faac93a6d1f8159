// The session's end is an exit. SIGTERM and SIGHUP, sent while the program
// is idle, while "Are you sure" stands and while a flight plays, end it as
// an exit does without a question: the settings written whole, a changed
// network kept in a recovery copy of the user's own, which the next start
// names and offers to open. The session manager's request to save runs the
// exit of File > Exit where it lets the program ask, and otherwise keeps
// the same as a signal does without ending the program.
//
// A signal ends a process: each such run is a process of its own (this test
// program again, running only DISABLED_OneRunEndedByASignal), which sends
// the signal to itself at the moment the case names and then runs the main
// loop as the program does. The parent looks at what it left and starts the
// program again.
#include "tests/app/ProgramRun.h"
#include "tests/core/ModalDriver.h"

#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "mainwindow/frmSaveNet.h"
#include "mainwindow/RecoveryCopy.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetworkFiles.h"
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/frmAnimate.h"

#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <map>
#include <unistd.h>

using programrun::ProgramRun;
using programrun::unitName;
using programrun::writeNetwork;
using testsupport::MessageCapture;

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;

// The name of the first unit that the network file holds, read as bytes.
QString savedUnitName(const QString& path) {
    network::NetworkFileContent content;
    QString error;
    if (!network::DecodeNetworkFile(testsupport::ReadFile(path), path, content, error)) return error;
    return content.tables.units[1].name.trimmed();
}

// The settings file's lines as key and value.
std::map<QString, QString> settingsOf(const QString& path) {
    std::map<QString, QString> values;
    for (const QByteArray& line : testsupport::ReadFile(path).split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0) values[QString::fromUtf8(line.left(tab))] = QString::fromUtf8(line.mid(tab + 1)).trimmed();
    }
    return values;
}

QString offerText(const QString& network, const QString& copy) {
    return QStringLiteral("The program was ended before the changes to the network %1 were saved. They were kept "
                          "in %2.\r\n\r\nOpen the kept network? (No removes it.)")
        .arg(network, copy);
}

// The files' and the folder's rights beyond their owner's.
constexpr QFileDevice::Permissions kOthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

class SessionEnd : public ProgramRun {
protected:
    QString settingsFile() const { return home.filePath(QStringLiteral("config/Velatra/Velatra.ini")); }
    QString copyPath() const { return home.filePath(QStringLiteral("state/Velatra/Recovered network.net")); }

    // The start, with its questions answered by `answers`, and the offer
    // that the main loop's first turn makes.
    void startAndLetTheOfferCome() {
        ASSERT_TRUE(Main(QString()));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

// One run ended by a signal, in a process of its own: the network the
// parent names opened, a unit changed, then the signal at the moment the
// case names, and the main loop run as the program runs it.
TEST_F(SessionEnd, DISABLED_OneRunEndedByASignal) {
    const QString scenario = qEnvironmentVariable("VLT_END_CASE");
    const QString userHome = qEnvironmentVariable("VLT_END_HOME");
    const QString net = qEnvironmentVariable("VLT_END_NETWORK");
    ASSERT_FALSE(scenario.isEmpty() || userHome.isEmpty() || net.isEmpty());
    qputenv("HOME", QFile::encodeName(userHome));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userHome + QStringLiteral("/config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(userHome + QStringLiteral("/state")));
    mainwindow::EndSessionsAsExits();
    MessageCapture answers(kYes);
    ASSERT_TRUE(Main(net));
    ASSERT_EQ(network::state().ProjectFile, net);
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::state().NetworkModified = true;

    const int signal = scenario.endsWith(QLatin1String("hup")) ? SIGHUP : SIGTERM;
    bool questionStood = false, flightPlayed = false;
    if (scenario.startsWith(QLatin1String("question"))) {
        // The real box, as the user sees it, with its own loop: the signal
        // comes while it stands.
        SetMessageResponder({});
        testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
            questionStood = box->text().startsWith(QStringLiteral("Are you sure"));
            ::kill(::getpid(), signal);
        });
        QTimer::singleShot(0, [] { MainForm()->runCommand(QStringLiteral("mnuFileExit")); });
    } else if (scenario.startsWith(QLatin1String("flight"))) {
        ASSERT_TRUE(QDir().mkpath(views::FramesFolder()));
        QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
        for (int n = 1; n <= 40; ++n) {
            frame.fill(QColor(n * 5, 120, 200));
            ASSERT_TRUE(frame.save(QDir(views::FramesFolder()).filePath(views::FlightFrameName(n)), "BMP"));
        }
        QTimer::singleShot(0, [&] {
            views::PlayFlight(3);
            flightPlayed = FlightPlays();
            ::kill(::getpid(), signal);
        });
    } else {
        QTimer::singleShot(0, [signal] { ::kill(::getpid(), signal); });
    }
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_EQ(MainForm(), nullptr) << "the main window stayed";
    EXPECT_TRUE(mainwindow::SessionEnded());
    if (scenario.startsWith(QLatin1String("question"))) {
        EXPECT_TRUE(questionStood) << "the question never stood";
    }
    if (scenario.startsWith(QLatin1String("flight"))) {
        EXPECT_TRUE(flightPlayed) << "the flight did not play";
    }
}

class EndedByASignal : public SessionEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndedByASignal, KeepsTheSettingsAndTheChangedNetworkForTheNextStart) {
    const QString net = work.filePath(QStringLiteral("club.net"));
    writeNetwork(net, QStringLiteral("Hilltop"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_END_CASE"), QString::fromLatin1(GetParam()));
    env.insert(QStringLiteral("VLT_END_HOME"), home.path());
    env.insert(QStringLiteral("VLT_END_NETWORK"), net);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SessionEnd.DISABLED_OneRunEndedByASignal")});
    const bool ended = child.waitForFinished(qEnvironmentVariableIntValue("VLT_END_WAIT_MS") > 0 ? qEnvironmentVariableIntValue("VLT_END_WAIT_MS") : 120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "the run did not end\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();

    // The settings whole: every key of the exit, the recent files and the
    // toolbar.
    const std::map<QString, QString> afterTheSignal = settingsOf(settingsFile());
    for (const auto& [key, value] : mainwindow::ExitSettingValues())
        EXPECT_TRUE(afterTheSignal.count(key)) << key.toStdString() << " was not written";
    EXPECT_TRUE(afterTheSignal.count(QStringLiteral("ActBut")));
    EXPECT_EQ(afterTheSignal.count(QStringLiteral("LastProject")) ? afterTheSignal.at(QStringLiteral("LastProject"))
                                                                   : QString(),
              net);

    // The change kept, in a copy only its owner may read, in a folder of
    // the owner's alone.
    ASSERT_TRUE(QFileInfo(copyPath()).isFile()) << "no copy was kept";
    EXPECT_EQ(QFile::permissions(copyPath()) & kOthersRights, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(QFileInfo(copyPath()).path()) & kOthersRights, QFileDevice::Permissions());

    // The next start names the copy and its network and opens it as that
    // network, changed; the copy goes.
    {
        MessageCapture answers(kYes);
        startAndLetTheOfferCome();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, offerText(net, copyPath()));
        EXPECT_EQ(answers.messages()[0].style, MsgStyle::Question | MsgStyle::YesNo);
        EXPECT_EQ(unitName(1), "Ridge") << "the change was lost";
        EXPECT_EQ(network::state().ProjectFile, net);
        EXPECT_TRUE(network::state().NetworkModified);
        EXPECT_FALSE(QFileInfo::exists(copyPath())) << "the copy stayed once opened";

        // The ordinary exit (the network not saved): it writes what the
        // signal's end wrote.
        testsupport::WhenModal<frmSaveNet>([](frmSaveNet* d) { d->Command2->click(); });
        ASSERT_TRUE(closeProgram());
    }
    const std::map<QString, QString> afterTheExit = settingsOf(settingsFile());
    for (const auto& [key, value] : afterTheExit) {
        ASSERT_TRUE(afterTheSignal.count(key)) << key.toStdString() << " is written by the exit only";
        EXPECT_EQ(afterTheSignal.at(key), value) << key.toStdString();
    }
    EXPECT_EQ(afterTheSignal.size(), afterTheExit.size());
}

INSTANTIATE_TEST_SUITE_P(, EndedByASignal,
                         ::testing::Values("idle-term", "question-term", "flight-term", "idle-hup"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name;
                             for (const char* c = p.param; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });

// A copy the user declines goes, and the network is the one its file holds;
// a copy older than its network's file (saved since) goes without a word.
TEST_F(SessionEnd, ADeclinedOrOutdatedCopyGoes) {
    const QString net = work.filePath(QStringLiteral("club.net"));
    writeNetwork(net, QStringLiteral("Hilltop"));
    WriteSetting(QStringLiteral("LastProject"), net);
    const auto keepACopy = [&](const QString& name) {
        network::NewNetwork(false);
        network::state().ProjectFile = net;
        network::state().units[1].name.set(name);
        network::state().NetworkModified = true;
        QString error;
        ASSERT_TRUE(mainwindow::KeepRecoveryCopy(&error)) << error.toStdString();
        programrun::resetProgramState();
    };
    keepACopy(QStringLiteral("Ridge"));
    {
        MessageCapture answers(kNo);
        startAndLetTheOfferCome();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text, offerText(net, copyPath()));
        EXPECT_EQ(unitName(1), "Hilltop");
        EXPECT_FALSE(network::state().NetworkModified);
        EXPECT_FALSE(QFileInfo::exists(copyPath()));
        answers.setAnswer(kYes);
        ASSERT_TRUE(closeProgram());
    }
    programrun::resetProgramState();
    keepACopy(QStringLiteral("Ridge"));
    // The network saved after the copy was kept.
    {
        QFile copy(copyPath());
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    writeNetwork(net, QStringLiteral("Summit"));
    {
        MessageCapture answers(kYes);
        startAndLetTheOfferCome();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
        EXPECT_EQ(unitName(1), "Summit");
        EXPECT_FALSE(QFileInfo::exists(copyPath()));
    }
}

// A network from a text set, or with a name a ".net" file cannot hold, is
// kept as a text set: the name comes back whole, not as "?ód?".
TEST_F(SessionEnd, ACopyKeepsEveryCharacterOfTheNetwork) {
    const QString net = work.filePath(QStringLiteral("club.csv"));
    network::NewNetwork(false);
    network::state().ProjectFile = net;
    network::state().units[1].name.set(QStringLiteral("\u0141\u00f3d\u017a"));
    network::state().NetworkModified = true;
    QString error;
    ASSERT_TRUE(mainwindow::KeepRecoveryCopy(&error)) << error.toStdString();
    const QString copy = home.filePath(QStringLiteral("state/Velatra/Recovered network.csv"));
    ASSERT_EQ(mainwindow::RecoveryCopies(), QStringList{copy});
    programrun::resetProgramState();
    MessageCapture answers(kYes);
    startAndLetTheOfferCome();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, offerText(net, copy));
    EXPECT_EQ(unitName(1), QStringLiteral("\u0141\u00f3d\u017a"));
    EXPECT_EQ(network::state().ProjectFile, net);
    EXPECT_TRUE(network::state().NetworkModified);
    // The copy goes whole: no companion is left to be offered.
    const QDir folder(home.filePath(QStringLiteral("state/Velatra")));
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty()) << folder.entryList(QDir::Files).join(' ').toStdString();
}

// The session manager's request to save, where it lets the program ask: the
// exit of File > Exit runs, and the answers decide whether the session ends.
struct SaveRequestCase {
    const char* name;
    int toTheQuestion;
    bool exitWithoutSaving;   // No in "Save Networks", otherwise Cancel
    bool sessionEnds;
};

class SessionSaveRequest : public SessionEnd, public ::testing::WithParamInterface<SaveRequestCase> {};

TEST_P(SessionSaveRequest, RunsTheExitThatAsks) {
    const SaveRequestCase& c = GetParam();
    const QString net = work.filePath(QStringLiteral("club.net"));
    writeNetwork(net, QStringLiteral("Hilltop"));
    MessageCapture answers(kYes);
    ASSERT_TRUE(Main(net));
    QPointer<frmMain> main = MainForm();
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::state().NetworkModified = true;
    answers.setAnswerFunction([&](const QString& text, int) {
        return text.startsWith(QStringLiteral("Are you sure")) ? c.toTheQuestion : kYes;
    });
    int saveDialogs = 0;
    if (c.toTheQuestion == kYes)
        testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* d) {
            ++saveDialogs;
            (c.exitWithoutSaving ? d->Command2 : d->Command3)->click();
        });
    const bool cancelled = mainwindow::AnswerSessionSave(true);
    programrun::flushDeletes();
    EXPECT_EQ(cancelled, !c.sessionEnds);
    EXPECT_EQ(main.isNull(), c.sessionEnds);
    ASSERT_GE(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, "Are you sure you want to terminate the program ");
    EXPECT_EQ(saveDialogs, c.toTheQuestion == kYes ? 1 : 0);
    EXPECT_FALSE(QFileInfo::exists(copyPath()));
    if (!c.sessionEnds) {
        EXPECT_TRUE(network::state().NetworkModified) << "the change was lost";
        EXPECT_EQ(unitName(1), "Ridge");
    }
    EXPECT_EQ(savedUnitName(net), "Hilltop");
    if (c.toTheQuestion == kYes) {
        EXPECT_NE(userSetting(QStringLiteral("GPSport")), "<absent>");
    }
}

INSTANTIATE_TEST_SUITE_P(, SessionSaveRequest,
                         ::testing::Values(SaveRequestCase{"AnsweredExitWithoutSaving", kYes, true, true},
                                           SaveRequestCase{"CancelledInTheSave", kYes, false, false},
                                           SaveRequestCase{"NoToTheQuestion", kNo, false, false}),
                         [](const ::testing::TestParamInfo<SaveRequestCase>& p) { return std::string(p.param.name); });

// Where the session manager lets no one be asked: no question, the settings
// written and the change kept, and the program goes on; its ordinary exit
// later, the user deciding about the network, takes the copy away.
TEST_F(SessionEnd, ASaveRequestThatMayNotAskKeepsTheChangeWithoutAQuestion) {
    const QString net = work.filePath(QStringLiteral("club.net"));
    writeNetwork(net, QStringLiteral("Hilltop"));
    MessageCapture answers(kYes);
    ASSERT_TRUE(Main(net));
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::state().NetworkModified = true;
    EXPECT_FALSE(mainwindow::AnswerSessionSave(false));
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    ASSERT_NE(MainForm(), nullptr) << "the program ended";
    EXPECT_TRUE(MainForm()->isVisible());
    EXPECT_NE(userSetting(QStringLiteral("GPSport")), "<absent>");
    ASSERT_TRUE(QFileInfo(copyPath()).isFile());
    EXPECT_EQ(QFile::permissions(copyPath()) & kOthersRights, QFileDevice::Permissions());
    EXPECT_TRUE(network::state().NetworkModified);

    testsupport::WhenModal<frmSaveNet>([](frmSaveNet* d) { d->Command2->click(); });   // exit without saving
    ASSERT_TRUE(closeProgram());
    EXPECT_FALSE(QFileInfo::exists(copyPath())) << "the copy outlived the exit that let the user decide";
}

} // namespace
