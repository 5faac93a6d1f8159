// The program started and ended as a user does, in a temporary home and
// program folder: what the start-up opens and what the exit writes.
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/EarlierRegions.h"
#include "tests/support/OddFiles.h"

#include "core/FixElevThreshold.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "live/LivePositions.h"
#include "mainwindow/frmSaveNet.h"
#include "network/frmCSV.h"
#include "network/TextNetworkFileIO.h"
#include "network/NetworkFiles.h"
#include "pictures/frmPic.h"
#include "pictures/PictureWindows.h"
#include "platform/GuessedLines.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/SettingsText.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <utility>
#include <vector>

#include <QFileDialog>
#include <QImage>
#include <QMdiArea>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using programrun::ProgramRun;
using programrun::unitName;
using programrun::writeNetwork;
using testsupport::MessageCapture;
using testsupport::WriteFile;

namespace {

// Where this test program's alias folders go: one runtime folder for the whole run, as
// for the program (the aliases are made under it once and kept to the end).
QString aliasRuntimeFolder() {
    static QTemporaryDir runtime;
    return runtime.path();
}

// The entries of a folder as the file system holds them (Qt leaves out names that are
// not UTF-8).
std::set<QByteArray> nativeEntries(const QByteArray& folder) {
    std::set<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(QByteArray(entry->d_name));
        ::closedir(dir);
    }
    return names;
}

QStringList settingsFileKeys(const QString& path) {
    QStringList keys;
    for (const QByteArray& line : testsupport::ReadFile(path).split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0) keys << QString::fromLatin1(line.left(tab));
    }
    return keys;
}

QString settingsFileValue(const QString& path, const QString& key) {
    for (const QByteArray& line : testsupport::ReadFile(path).split('\n'))
        if (line.startsWith(key.toLatin1() + '\t')) return QString::fromLatin1(line.mid(key.size() + 1)).trimmed();
    return QStringLiteral("<absent>");
}

using StartAndExit = ProgramRun;

TEST_F(StartAndExit, WithoutSettingsFileEverySettingIsKeptPerUser) {
    MessageCapture answers(6);   // Yes to "Are you sure ..."
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(startupState().StartupDone);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_EQ(main->Timer1()->interval(), 200);
    // Nothing stored: three quarters of the free screen each way, in its
    // middle; wider where the status bar's read-out needs it, never wider
    // than the screen.
    const QRect free = main->screen()->availableGeometry();
    EXPECT_GE(main->width(), free.width() * 0.75 - 2);
    EXPECT_LE(main->width(), free.width());
    EXPECT_NEAR(main->height(), free.height() * 0.75, 2);
    EXPECT_NEAR(main->geometry().center().x(), free.center().x(), 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmSplash" && w->isVisible());
    // The default last network is missing: nothing is said about it.
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(network::state().ProjectFile, "Default.net");
    EXPECT_NE(userSetting("AppId"), "<absent>");

    ASSERT_TRUE(closeProgram());
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, "Are you sure you want to terminate the program ");
    EXPECT_EQ(userSetting("GPSspeed"), "4800");
    EXPECT_EQ(userSetting("HomeLat"), "45.5");
    EXPECT_EQ(userSetting("HomeLon"), "-73.5");
    EXPECT_EQ(userSetting("DrawFontBold"), "True");
    EXPECT_EQ(userSetting("NetAutoRedraw"), "False");
    EXPECT_EQ(userSetting("ColorFile2"), program.filePath("colors.dat"));
    EXPECT_NE(userSetting("ActBut"), "<absent>");
    EXPECT_FALSE(QFileInfo::exists(program.filePath("vlt.ini")));
}

TEST_F(StartAndExit, WithSettingsFileTheKeysAreWrittenThereInTheExitOrder) {
    const QString ini = program.filePath("vlt.ini");
    WriteFile(ini, "DrawFontbold\t0\r\n");
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    EXPECT_EQ(SettingsFilePath(), ini);
    ASSERT_TRUE(closeProgram());

    QStringList expected{"DrawFontBold", "AppId"};
    for (const auto& [key, value] : mainwindow::ExitSettingValues())
        if (!value.isEmpty() && key != "DrawFontBold") expected << key;
    expected << "ActBut";
    // The exit list is read again after the window is gone; its four bounds
    // are then "0", which does not change which keys are written.
    EXPECT_EQ(settingsFileKeys(ini), expected);
    // One key in any letter case: read as DrawFontbold, written back in place.
    EXPECT_EQ(settingsFileValue(ini, "DrawFontBold"), "0");
    EXPECT_EQ(settingsFileValue(ini, "DrawTransparent"), "1");
    EXPECT_FALSE(settingsFileKeys(ini).contains("LangueIndex"));
    EXPECT_FALSE(userSettingsFileExists());   // nothing went to the per-user store
}

// Both settings stores are their owner's alone before the first window
// shows, whatever they hold: a per-user store and a vlt.ini left readable by
// others (by an editor, or chmod), one holding nothing secret and one a
// login.
class StoresAtStart : public ProgramRun, public ::testing::WithParamInterface<std::pair<bool, const char*>> {};

// Records the rights of the given files when the first window is shown.
class FirstShowWatch : public QObject {
public:
    explicit FirstShowWatch(QStringList paths) : m_paths(std::move(paths)) { qApp->installEventFilter(this); }
    ~FirstShowWatch() override { qApp->removeEventFilter(this); }
    const std::vector<QFileDevice::Permissions>& seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_seen.empty()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow())
                for (const QString& path : m_paths) m_seen.push_back(QFile::permissions(path));
        }
        return false;
    }

private:
    QStringList m_paths;
    std::vector<QFileDevice::Permissions> m_seen;
};

TEST_P(StoresAtStart, AreTheOwnersAloneBeforeTheFirstWindowShows) {
    const auto [fileMode, value] = GetParam();
    const QString perUser = home.filePath("config/Velatra/Velatra.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(perUser).absolutePath()));
    WriteFile(perUser, QByteArray("[Settings]\nSRTMinternetPath\t") + value + "\nGPStx\t33\n");
    QStringList paths{perUser};
    if (fileMode) {
        const QString ini = program.filePath("vlt.ini");
        WriteFile(ini, QByteArray("SRTMinternetPath\t") + value + "\r\nGPStx\t33\r\n");
        paths << ini;
    }
    constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString& path : paths) ASSERT_TRUE(QFile::setPermissions(path, kShared));
    std::vector<QFileDevice::Permissions> seen;
    {
        FirstShowWatch watch(paths);
        MessageCapture answers(6);
        ASSERT_TRUE(Main(QString()));
        seen = watch.seen();
        ASSERT_TRUE(closeProgram());
    }
    ASSERT_EQ(seen.size(), std::size_t(paths.size()));
    constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kRights = kShared | QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                                 QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i] & kRights, kOwner) << paths[qsizetype(i)].toStdString();
        EXPECT_EQ(QFile::permissions(paths[qsizetype(i)]) & kRights, kOwner) << paths[qsizetype(i)].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StoresAtStart,
                         ::testing::Values(std::pair{false, "http://srtm.example/tiles/"},
                                           std::pair{false, "http://tiles:Top%2FSecret@srtm.example/tiles/"},
                                           std::pair{true, "http://srtm.example/tiles/"},
                                           std::pair{true, "http://tiles:Top%2FSecret@srtm.example/tiles/"}));

// A settings file that is a FIFO or a link to /dev/zero, in either store:
// the program says so once, naming the file, starts on its defaults and
// leaves the name as it found it.
struct OddSettingsCase {
    bool perUser;
    testsupport::OddName kind;
};

class OddSettingsFileAtStart : public ProgramRun, public ::testing::WithParamInterface<OddSettingsCase> {};

TEST_P(OddSettingsFileAtStart, IsNamedOnceAndTheProgramStarts) {
    const OddSettingsCase c = GetParam();
    const QString path = c.perUser ? home.filePath(QStringLiteral("config/Velatra/Velatra.ini"))
                                   : program.filePath(QStringLiteral("vlt.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    testsupport::MakeOddName(path, c.kind);
    MessageCapture answers(6);
    {
        testsupport::WaitWatch watch({path});
        ASSERT_TRUE(Main(QString()));
        ASSERT_NE(MainForm(), nullptr);
        EXPECT_TRUE(startupState().StartupDone);
        ASSERT_TRUE(closeProgram());
    }
    int named = 0;
    for (const auto& m : answers.messages()) {
        if (!m.text.contains(path)) continue;
        ++named;
        EXPECT_TRUE(m.text.contains(testsupport::OddNameWords(c.kind))) << m.text.toStdString();
    }
    EXPECT_EQ(named, 1);
    const QFileInfo after(path);
    EXPECT_FALSE(after.isFile() && !after.isSymLink()) << "the name was replaced by a file";
}

INSTANTIATE_TEST_SUITE_P(Stores, OddSettingsFileAtStart,
                         ::testing::Values(OddSettingsCase{true, testsupport::OddName::Fifo},
                                           OddSettingsCase{true, testsupport::OddName::DevZeroLink},
                                           OddSettingsCase{false, testsupport::OddName::Fifo},
                                           OddSettingsCase{false, testsupport::OddName::DevZeroLink}),
                         [](const auto& info) {
                             return std::string(info.param.perUser ? "PerUser" : "ProgramFolder") +
                                    (info.param.kind == testsupport::OddName::Fifo ? "Fifo" : "DevZeroLink");
                         });

TEST_F(StartAndExit, QuotedUpperCaseNetworkOnTheCommandLineOpens) {
    ASSERT_TRUE(QDir(work.path()).mkdir("My Nets"));
    const QString path = work.filePath("My Nets/DEMO.NET");
    writeNetwork(path, "Hilltop");
    WriteSetting(QStringLiteral("LastProject"), work.filePath("other.net"));

    MessageCapture answers(6);
    ASSERT_TRUE(Main("\"" + path + "\""));
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(network::state().ProjectFile, path);
    EXPECT_EQ(unitName(1), "Hilltop");
    EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), path);
    EXPECT_TRUE(MainForm()->isEnabled());
}

// A network saved under Windows with a code page 1252 name, unpacked here:
// its name's bytes are not UTF-8.
TEST_F(StartAndExit, ANetworkWhoseNameIsNotUtf8OpensFromTheCommandLineAndSavesInPlace) {
    const QString runtime = aliasRuntimeFolder();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));   // where this run's alias folders go
    writeNetwork(work.filePath("first.net"), "Ridge");
    writeNetwork(work.filePath("plain.net"), "Hilltop");
    const QByteArray native = QFile::encodeName(work.path()) + "/R\xe9seau.net";
    ASSERT_EQ(std::rename(QFile::encodeName(work.filePath("plain.net")).constData(), native.constData()), 0);
    WriteSetting(QStringLiteral("LastProject"), work.filePath("other.net"));

    const char* argv[] = {"vlteng", native.constData()};
    platform::KeepNativeArguments(2, argv);
    MessageCapture answers(6);
    ASSERT_TRUE(Main(ProcessCommandLine()));
    platform::KeepNativeArguments(0, nullptr);
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_EQ(unitName(1), "Hilltop");
    EXPECT_EQ(QFileInfo(network::state().ProjectFile).fileName(), QString::fromUtf8("R\xc3\xa9seau.net"));
    // The last network is the real file, by its own bytes: the alias lasts
    // this run only, the setting outlives it.
    const QByteArray real = QFile::encodeName(QFileInfo(work.path()).canonicalFilePath()) + "/R\xe9seau.net";
    EXPECT_EQ(platform::NativePath(ReadSetting(QStringLiteral("LastProject"), QString())), real);
    EXPECT_EQ(platform::NativePath(mainwindow::RecentFiles::instance().entry(0)), real);
    EXPECT_TRUE(MainForm()->windowTitle().startsWith(QString::fromUtf8("R\xc3\xa9seau.net - ")))
        << MainForm()->windowTitle().toStdString();
    // Opened again after another network, by its alias path as the file
    // dialog hands it over: the caption follows it.
    const QString alias = network::state().ProjectFile;
    network::LoadNetwork(work.filePath("first.net"));
    EXPECT_TRUE(MainForm()->windowTitle().startsWith(QStringLiteral("first.net - ")))
        << MainForm()->windowTitle().toStdString();
    network::LoadNetwork(alias);
    EXPECT_EQ(unitName(1), "Hilltop");
    EXPECT_TRUE(MainForm()->windowTitle().startsWith(QString::fromUtf8("R\xc3\xa9seau.net - ")))
        << MainForm()->windowTitle().toStdString();
    // Nothing the user reads or keeps names the alias folder: the object
    // folder (a setting, and a saved picture's) is the network's own folder,
    // and a failed save names the file by its own path.
    const QString realFolder = QFileInfo(work.path()).canonicalFilePath();
    EXPECT_EQ(programSettings().overlays.ObjectDrive, realFolder + QLatin1Char('/'));
    const std::size_t told = answers.messages().size();
    testsupport::WithFileSizeLimit(100, [&] { EXPECT_FALSE(network::SaveNetwork(alias)); });
    ASSERT_EQ(answers.messages().size(), told + 1);
    const QString failure = answers.messages().back().text;
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Unable to save ") + realFolder + QString::fromUtf8("/R\xc3\xa9seau.net\r\n")))
        << failure.toStdString();
    EXPECT_FALSE(failure.contains(runtime)) << failure.toStdString();

    network::state().units[1].name.set(QStringLiteral("Ridge"));
    ASSERT_TRUE(network::SaveNetwork(network::state().ProjectFile));
    programrun::resetProgramState();
    ASSERT_EQ(std::rename(native.constData(), QFile::encodeName(work.filePath("back.net")).constData()), 0)
        << "the save did not keep the file's own name";
    network::LoadNetwork(work.filePath("back.net"));
    EXPECT_EQ(unitName(1), "Ridge");
}

// A set saved under Windows with code page 1252 names ("R\xe9seau.csv" and its four
// files, its list naming them by those bytes), unpacked here: opened from the command
// line, edited and saved as File > Save saves (Ctrl+S), then opened from the file dialog,
// edited and saved again. No file dialog comes and nothing is asked but the separator;
// the real files take the edits, no file of another name is made beside them, and
// every "$Include" line names a real file by its own bytes, never the run's alias folder.
TEST_F(StartAndExit, ASetWhoseNameIsNotUtf8IsSavedToItsRealFiles) {
    const QString runtime = aliasRuntimeFolder();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("Sets")));
    const QString sets = work.filePath(QStringLiteral("Sets"));
    const QString spelled = QString::fromUtf8("R\xc3\xa9seau");
    network::NewNetwork(false);
    network::state().units[1].name.set(QStringLiteral("Hilltop"));
    network::CurrentMapFile().clear();   // no map to save beside it
    QString error;
    ASSERT_TRUE(network::WriteTextNetworkSet(sets + QLatin1Char('/') + spelled + QStringLiteral(".csv"),
                                             QLatin1Char(','), error))
        << error.toStdString();
    programrun::resetProgramState();
    const QByteArray folder = QFile::encodeName(QFileInfo(sets).canonicalFilePath()) + '/';
    const std::vector<QByteArray> kinds = {"", "_Network", "_Unit", "_System", "_NetData"};
    std::set<QByteArray> names;
    for (const QByteArray& kind : kinds) {
        const QByteArray name = "R\xe9seau" + kind + ".csv";
        names.insert(name);
        ASSERT_EQ(std::rename(QFile::encodeName(sets + QLatin1Char('/') + spelled + QString::fromLatin1(kind) +
                                                QStringLiteral(".csv"))
                                  .constData(),
                              (folder + name).constData()),
                  0);
    }
    const QByteArray mainFile = folder + "R\xe9seau.csv";
    const auto expectSavedWith = [&](const char* unit) {
        EXPECT_EQ(nativeEntries(folder), names) << "other files were written beside the set";
        const QByteArray list = testsupport::ReadFile(platform::SpellablePath(mainFile));
        for (const QByteArray& kind : kinds)
            if (!kind.isEmpty())
                EXPECT_TRUE(list.contains("\r\n\"" + folder + "R\xe9seau" + kind + ".csv\"\r\n")) << list.constData();
        EXPECT_FALSE(list.contains("velatra-names")) << list.constData();
        EXPECT_FALSE(list.contains(QFile::encodeName(runtime))) << list.constData();
        EXPECT_TRUE(testsupport::ReadFile(platform::SpellablePath(folder + "R\xe9seau_Unit.csv"))
                        .contains(QByteArray("\"") + unit + "\""));
    };
    // Saved as File > Save does: the list of files to save, then the separator; a file
    // dialog would fail the wait for the separator and be closed.
    const auto saveAsTheUserDoes = [] {
        testsupport::WhenModal<frmSaveNet>([](frmSaveNet* list) {
            testsupport::WhenModal<frmCSV>([](frmCSV* separator) { separator->Command1->click(); }, 20000);
            list->Command1->click();
        });
        MainForm()->runCommand(QStringLiteral("mnuFileSaveAll"));
    };

    const char* argv[] = {"vlteng", mainFile.constData()};
    platform::KeepNativeArguments(2, argv);
    MessageCapture answers(6);
    ASSERT_TRUE(Main(ProcessCommandLine()));
    platform::KeepNativeArguments(0, nullptr);
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_EQ(unitName(1), "Hilltop");
    const QString alias = network::state().ProjectFile;
    EXPECT_TRUE(platform::IsInAliasFolder(alias)) << alias.toStdString();
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::state().NetworkModified = true;
    saveAsTheUserDoes();
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_FALSE(network::state().NetworkModified);
    EXPECT_EQ(network::state().ProjectFile, alias);
    expectSavedWith("Ridge");

    // From the file dialog, opened at the set's real folder.
    QDir::setCurrent(sets);
    testsupport::WhenModal<QFileDialog>(
        [&spelled](QFileDialog* d) { testsupport::AnswerFileDialog(d, spelled + QStringLiteral(".csv"), 5000); });
    MainForm()->runCommand(QStringLiteral("mnuFileOpenNet"));
    EXPECT_EQ(unitName(1), "Ridge");
    EXPECT_TRUE(platform::IsInAliasFolder(network::state().ProjectFile)) << network::state().ProjectFile.toStdString();
    network::state().units[1].name.set(QStringLiteral("Valley"));
    network::state().NetworkModified = true;
    saveAsTheUserDoes();
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_FALSE(network::state().NetworkModified);
    expectSavedWith("Valley");
}

TEST_F(StartAndExit, WithoutArgumentTheLastNetworkOpens) {
    const QString path = work.filePath("last.net");
    writeNetwork(path, "Ridge");
    WriteSetting(QStringLiteral("LastProject"), path);

    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    EXPECT_EQ(network::state().ProjectFile, path);
    EXPECT_EQ(unitName(1), "Ridge");
}

// Polish regional settings for as long as the object lives: the system's
// code page of the settings file is then 1250.
class PolishRegionalSettings {
public:
    PolishRegionalSettings() : m_had(qEnvironmentVariableIsSet("LC_ALL")), m_all(qgetenv("LC_ALL")) {
        qputenv("LC_ALL", "pl_PL.UTF-8");
    }
    ~PolishRegionalSettings() {
        if (m_had) qputenv("LC_ALL", m_all);
        else qunsetenv("LC_ALL");
    }

private:
    bool m_had;
    QByteArray m_all;
};

// With vlt.ini, a network opened from a folder named in Polish is the one
// the next start opens: the exit keeps its path in code page 1250, where
// "ż" exists (never "u?ytkownik", a path that leads nowhere).
TEST_F(StartAndExit, TheLastNetworkOfAPolishFolderReopensFromTheSettingsFile) {
    const PolishRegionalSettings polish;
    const QString ini = program.filePath("vlt.ini");
    WriteFile(ini, "DrawFontbold\t0\r\n");
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("użytkownik/sieci")));
    const QString path = work.filePath(QStringLiteral("użytkownik/sieci/łódź.net"));
    writeNetwork(path, "Ridge");
    {
        MessageCapture answers(6);
        ASSERT_TRUE(Main("\"" + path + "\""));
        EXPECT_EQ(network::state().ProjectFile, path);
        ASSERT_TRUE(closeProgram());
    }
    const QByteArray stored = testsupport::ReadFile(ini);
    EXPECT_TRUE(stored.contains("/u\xBFytkownik/sieci/\xB3\xF3" "d\x9F.net")) << stored.toStdString();
    EXPECT_FALSE(stored.contains('?')) << stored.toStdString();

    programrun::resetProgramState();
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    EXPECT_EQ(network::state().ProjectFile, path);
    EXPECT_EQ(unitName(1), "Ridge");
    EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), path);
}

// Regional settings of another language for as long as the object lives.
class OtherRegionalSettings {
public:
    explicit OtherRegionalSettings(const char* locale)
        : m_had(qEnvironmentVariableIsSet("LC_ALL")), m_all(qgetenv("LC_ALL")) {
        qputenv("LC_ALL", locale);
    }
    ~OtherRegionalSettings() {
        if (m_had) qputenv("LC_ALL", m_all);
        else qunsetenv("LC_ALL");
    }

private:
    bool m_had;
    QByteArray m_all;
};

// vlt.ini written at the exit of a run under Polish regional settings names
// its code page: a start under Russian, C or Japanese ones reopens the same
// network and lists the same recent file, with nothing to say.
TEST_F(StartAndExit, TheLastNetworkReopensAfterTheRegionalSettingsChanged) {
    const QString ini = program.filePath("vlt.ini");
    WriteFile(ini, "DrawFontbold\t0\r\n");
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("użytkownik")));
    const QString path = work.filePath(QStringLiteral("użytkownik/sieć.net"));
    writeNetwork(path, "Ridge");
    {
        const PolishRegionalSettings polish;
        MessageCapture answers(6);
        ASSERT_TRUE(Main("\"" + path + "\""));
        ASSERT_TRUE(closeProgram());
    }
    const QByteArray stored = testsupport::ReadFile(ini);
    EXPECT_TRUE(stored.startsWith(";CodePage=1250\r\n")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("/u\xBFytkownik/sie\xE6.net")) << stored.toStdString();
    for (const char* locale : {"ru_RU.UTF-8", "C", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        const OtherRegionalSettings other(locale);
        programrun::resetProgramState();
        MessageCapture answers(6);
        ASSERT_TRUE(Main(QString()));
        EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
        EXPECT_EQ(network::state().ProjectFile, path);
        EXPECT_EQ(unitName(1), "Ridge");
        EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), path);
        ASSERT_TRUE(closeProgram());
        EXPECT_EQ(testsupport::ReadFile(ini).count(";CodePage="), 1);
        EXPECT_TRUE(testsupport::ReadFile(ini).contains("/u\xBFytkownik/sie\xE6.net"));
    }
}

// A last network or a recent one whose file is gone is named at the start,
// never dropped without a word; the built-in default network, which no one
// opened, is not.
TEST_F(StartAndExit, NetworksTheSettingsNameThatAreGoneAreNamedAtTheStart) {
    const QString kept = work.filePath("kept.net");
    writeNetwork(kept, "Ridge");
    const QString goneLast = work.filePath("moved away/last.net");
    const QString goneRecent = work.filePath("old ones/sieć.net");
    WriteSetting(QStringLiteral("LastProject"), goneLast);
    WriteSetting(QStringLiteral("Previous0"), goneLast);
    WriteSetting(QStringLiteral("Previous1"), kept);
    WriteSetting(QStringLiteral("Previous2"), goneRecent);
    {
        MessageCapture answers(1);
        ASSERT_TRUE(Main(QString()));
        QStringList said;
        for (const auto& m : answers.messages()) said << m.text;
        const QString all = said.join(QLatin1Char('|'));
        EXPECT_TRUE(all.contains(goneLast)) << all.toStdString();
        EXPECT_TRUE(all.contains(goneRecent)) << all.toStdString();
        EXPECT_FALSE(all.contains(kept)) << all.toStdString();
        EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), kept);
        EXPECT_TRUE(startupState().StartupDone);
    }
}

// A last network whose file is gone and that is also a recent entry is
// named once at the start, by its own message; the recent-files message
// names only the other recent entries that are gone, and is not shown when
// there are none (the last network was once named in both).
TEST_F(StartAndExit, AGoneLastNetworkThatIsAlsoARecentEntryIsNamedOnce) {
    const QString goneLast = work.filePath("moved away/gone0.net");
    const QString goneRecent = work.filePath("old ones/gone1.net");
    const QString lastMissing = goneLast + QStringLiteral(": the file does not exist");
    const struct {
        const char* what;
        QStringList previous;   // Previous0, Previous1, ...
        QStringList said;       // every message of the start, in turn
    } cases[] = {
        {"the last network the only gone entry", {goneLast}, {lastMissing}},
        {"another recent entry gone too",
         {goneLast, goneRecent},
         {QStringLiteral("These recent networks no longer exist and were taken off the File menu:\n") + goneRecent,
          lastMissing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        programrun::resetProgramState();
        WriteSetting(QStringLiteral("LastProject"), goneLast);
        for (int i = 0; i < 8; ++i)
            WriteSetting(QStringLiteral("Previous%1").arg(i), i < c.previous.size() ? c.previous[i] : QString());
        QStringList said;
        {
            MessageCapture answers(6);
            ASSERT_TRUE(Main(QString()));
            for (const auto& m : answers.messages()) said << m.text;
            ASSERT_TRUE(closeProgram());
        }
        EXPECT_EQ(said, c.said);
    }
}

// Without a last network in the settings the default one is looked for
// quietly, as before, and recent entries that are all there say nothing.
TEST_F(StartAndExit, TheDefaultNetworkThatNoOneOpenedIsLookedForQuietly) {
    const QString kept = work.filePath("kept.net");
    writeNetwork(kept, "Ridge");
    WriteSetting(QStringLiteral("Previous0"), kept);
    MessageCapture answers(1);
    ASSERT_TRUE(Main(QString()));
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_EQ(mainwindow::RecentFiles::instance().entry(0), kept);
}

TEST_F(StartAndExit, TemporaryFilesOfKilledSavesLeaveTheProgramsFolders) {
    // Left by saves killed part-way: a process id no system hands out, so no
    // running save can own them. A file of another pattern stays.
    const QString userFolder = home.filePath(QStringLiteral("config/Velatra"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    const QStringList strays{program.filePath(QStringLiteral("vlt.ini.tmp-2147483646-a1B2c3")),
                             QDir(userFolder).filePath(QStringLiteral("Velatra.ini.tmp-2147483646-Zz9y8X"))};
    const QString unrelated = program.filePath(QStringLiteral("notes.tmp"));
    for (const QString& path : strays + QStringList{unrelated}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a save");
    }

    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    for (const QString& path : strays) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unrelated));
}

TEST_F(StartAndExit, AMissingNetworkNamedOnTheCommandLineIsReported) {
    MessageCapture answers(1);
    const QString path = work.filePath("gone.net");
    ASSERT_TRUE(Main(path));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.contains(path));
    EXPECT_TRUE(network::state().ProjectFile.isEmpty());
    EXPECT_TRUE(startupState().StartupDone);
}

TEST_F(StartAndExit, APictureOnTheCommandLineOpensInAPictureWindow) {
    const QString path = work.filePath("valley.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path));

    MessageCapture answers(6);
    ASSERT_TRUE(Main(path)) << (answers.messages().empty() ? QString() : answers.messages()[0].text).toStdString();
    const std::vector<frmPic*> windows = pictures::PictureWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->filename, path);
    EXPECT_EQ(windows[0]->Picture1->ScaleWidth(), 40);
    EXPECT_TRUE(network::state().ProjectFile.isEmpty());
    EXPECT_TRUE(IsWorkFile(path));
    // It is the active window: the picture commands act on it without a click.
    EXPECT_EQ(MainForm()->activeChild(), windows[0]);
    EXPECT_EQ(MainForm()->mdiArea()->currentSubWindow(), windows[0]);
}

TEST_F(StartAndExit, OptionalFilesOfTheProgramFolderAreRead) {
    WriteFile(program.filePath("fix_elev_thr.dat"), " 2500 m\r\n");
    WriteFile(program.filePath("Map_Link.txt"), "'none\r\nve.example.net\r\n");
    QByteArray colors = "Color File\r\n0\r\n0\r\n";
    for (int i = 0; i < 11; ++i) colors += "0\r\n";
    for (int i = 0; i < 12; ++i) colors += "0000FF\r\n";
    WriteFile(program.filePath("colors.dat"), colors);
    WriteFile(program.filePath("covlog.txt"), "old\n");

    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    EXPECT_FLOAT_EQ(FixElevThreshold(), 2500);
    EXPECT_EQ(programSettings().imagery.MapLinkHosts[1], "");
    EXPECT_EQ(programSettings().imagery.MapLinkHosts[2], "ve.example.net");
    EXPECT_EQ(pictures::colorScales().SignalColorTable[0], pictures::ScaleRgb(255, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("covlog.txt")));
    EXPECT_EQ(programSettings().coverage.AntennaFolder, program.path() + "/");
}

TEST_F(StartAndExit, WithoutColourFileTheStartupRampStands) {
    QFile::remove(program.filePath("colors.dat"));   // the program ships one
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    const auto& table = pictures::colorScales().SignalColorTable;
    EXPECT_EQ(table[0], pictures::ScaleRgb(255, 255, 255));
    EXPECT_EQ(table[4], pictures::ScaleRgb(100, 255, 192));
    EXPECT_EQ(table[11], pictures::ScaleRgb(255, 50, 90));
}

TEST_F(StartAndExit, ALibraryOfAnotherVersionEndsTheStartWithNothingWritten) {
    const QString library = program.filePath("libvltdlx32.so");
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_V32_LIBRARY), library));
    complib::SetLibraryPath(QString());

    MessageCapture answers(1);
    EXPECT_FALSE(Main(QString()));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.endsWith("v32 <> v33"));
    EXPECT_TRUE(answers.messages()[0].text.contains(library));
    EXPECT_EQ(answers.messages()[0].style, 48);
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_FALSE(userSettingsFileExists());
}

TEST_F(StartAndExit, CancellingTheSaveDialogKeepsTheProgramFullyRunning) {
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    network::state().NetworkModified = true;

    bool dialogShown = false;
    testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* dialog) {
        dialogShown = true;
        dialog->Command3->click();
    });
    EXPECT_FALSE(closeProgram());
    EXPECT_TRUE(dialogShown);
    ASSERT_EQ(MainForm(), main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ExitCancelled);
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(userSetting("GPSspeed"), "4800");   // the settings were written before the question

    // "No" in the save dialog then lets the program end.
    testsupport::WhenModal<frmSaveNet>([](frmSaveNet* dialog) { dialog->Command2->click(); });
    EXPECT_TRUE(closeProgram());
}

// Where the settings of a whole run live: vlt.ini of the program folder, or
// the per-user store (no vlt.ini).
enum class Store { ProgramFolder, PerUser };

// Runs DISABLED_OneWholeRunInAProcessOfItsOwn in a process of its own under
// `locale`, with the settings file `ini` (written back when it ends) as the
// store `store` and, when given, a network the user opens before the exit;
// gives its records, its report kept in `folder`. The per-user store's runs
// also say what the File menu lists and the GPS log file.
QStringList runWholeProgram(const QDir& folder, const QString& ini, const char* locale, const QString& open = {},
                            Store store = Store::ProgramFolder) {
    const QString report = folder.filePath(QStringLiteral("report.txt"));
    QFile::remove(report);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
    env.insert(QStringLiteral("LANG"), QLatin1String(locale));
    env.insert(QStringLiteral("VLT_RUN_SETTINGS_FILE"), ini);
    env.insert(QStringLiteral("VLT_RUN_REPORT"), report);
    if (!open.isEmpty()) env.insert(QStringLiteral("VLT_RUN_OPEN"), open);
    if (store == Store::PerUser) env.insert(QStringLiteral("VLT_RUN_PER_USER"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=StartAndExit.DISABLED_OneWholeRunInAProcessOfItsOwn")});
    if (!child.waitForFinished(120000)) child.kill();
    child.waitForFinished(5000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    [&] { ASSERT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString(); }();
    return QString::fromUtf8(testsupport::ReadFile(report)).split(QChar(0x1E));
}

// One whole start and exit of the program in a process of its own, under the
// regional settings its parent gave it, with the settings file its parent
// keeps: run only by AnUnmarkedSettingsFileOfOtherRegionalSettingsKeepsEveryPath.
// It says what the start opened and told, one record a line.
TEST_F(StartAndExit, DISABLED_OneWholeRunInAProcessOfItsOwn) {
    const QString given = qEnvironmentVariable("VLT_RUN_SETTINGS_FILE");
    const QString report = qEnvironmentVariable("VLT_RUN_REPORT");
    ASSERT_FALSE(given.isEmpty() || report.isEmpty());
    const bool perUser = qEnvironmentVariableIsSet("VLT_RUN_PER_USER");
    const QString ini = perUser ? home.filePath(QStringLiteral("config/Velatra/Velatra.ini"))
                                : program.filePath(QStringLiteral("vlt.ini"));
    QFile::remove(program.filePath(QStringLiteral("vlt.ini")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    QFile::remove(ini);
    ASSERT_TRUE(QFile::copy(given, ini));
    QStringList records;
    {
        MessageCapture answers(6);
        // The caption the user reads each message under.
        QStringList shownOver;
        answers.setAnswerFunction([&shownOver](const QString&, int) {
            shownOver << (MainForm() ? MainForm()->windowTitle() : QString());
            return 6;
        });
        ASSERT_TRUE(Main(QString()));
        records << QStringLiteral("project: ") + network::state().ProjectFile
                << QStringLiteral("unit: ") + unitName(1)
                << QStringLiteral("recent: ") + mainwindow::RecentFiles::instance().entry(0);
        for (std::size_t i = 0; i < answers.messages().size(); ++i)
            records << QStringLiteral("message: ") + answers.messages()[i].text
                    << QStringLiteral("shown over: ") + shownOver.value(qsizetype(i));
        records << QStringLiteral("caption: ") + MainForm()->windowTitle();
        if (perUser) {
            QStringList menu;
            for (const QString& entry : mainwindow::RecentFiles::instance().entries())
                if (!entry.isEmpty()) menu << entry;
            records << QStringLiteral("menu: ") + menu.join(QLatin1Char('|'))
                    << QStringLiteral("gps log: ") + live::settings().GPSlog;
        }
        // The user opens another network before the exit.
        const QString opened = qEnvironmentVariable("VLT_RUN_OPEN");
        if (!opened.isEmpty()) {
            network::LoadNetwork(opened);
            records << QStringLiteral("opened: ") + network::state().ProjectFile;
        }
        ASSERT_TRUE(closeProgram());
    }
    QFile::remove(given);
    ASSERT_TRUE(QFile::copy(ini, given));
    WriteFile(report, records.join(QChar(0x1E)).toUtf8());
}

// A vlt.ini of an earlier version has no ";CodePage=" line: its paths were
// written in the code page of the regional settings of whoever ran it then.
// Started under C, Polish, Russian and Japanese settings in turn (a process
// each, a whole start and exit), every run reads the file by its own code
// page and labels nothing: the file never gains the mark, its paths keep
// their bytes, the run under the settings that wrote them opens the last
// network and lists it as recent without a word, and the other runs name
// the path they could not find and the settings that find it, and keep it.
TEST_F(StartAndExit, AnUnmarkedSettingsFileOfOtherRegionalSettingsKeepsEveryPath) {
    const auto& files = testsupport::kEarlierRegions;
    const struct {
        const char* locale;
        int codePage;
    } runs[] = {{"C", 1252}, {"pl_PL.UTF-8", 1250}, {"ru_RU.UTF-8", 1251}, {"ja_JP.UTF-8", 932}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(QDir(work.path()).mkpath(f.folder));
        const QString path = work.filePath(f.folder + QStringLiteral("/Ridge.net"));
        writeNetwork(path, "Ridge");
        const QByteArray written = testsupport::WrittenBy(f, path);
        const QByteArray lastLine = "LastProject\t" + written + "\r\n";
        const QByteArray recentLine = "Previous0\t" + written + "\r\n";
        const QString ini = work.filePath(QStringLiteral("kept-%1.ini").arg(QLatin1String(f.name)));
        WriteFile(ini, "DrawFontbold\t0\r\n" + lastLine + recentLine);
        for (const auto& r : runs) {
            SCOPED_TRACE(r.locale);
            QStringList records;
            ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, r.locale));

            const QByteArray after = testsupport::ReadFile(ini);
            EXPECT_FALSE(after.contains(";CodePage=")) << after.toStdString();
            EXPECT_TRUE(after.contains(lastLine)) << after.toStdString();
            EXPECT_TRUE(after.contains(recentLine)) << after.toStdString();

            if (r.codePage == f.codePage) {
                EXPECT_EQ(records, QStringList({QStringLiteral("project: ") + path, QStringLiteral("unit: Ridge"),
                                                QStringLiteral("recent: ") + path,
                                                QStringLiteral("caption: Ridge.net - ") + ProductTitle()}));
                continue;
            }
            // What this run makes of the bytes: a path that names nothing.
            // The empty network in memory does not take it for its name,
            // which a save would make a file of.
            const QString read = platform::DecodeCodePage(written, r.codePage);
            ASSERT_NE(read, path);
            ASSERT_GE(records.size(), 3);
            EXPECT_EQ(records[0], QStringLiteral("project: Default.net"));
            EXPECT_EQ(records[2], QStringLiteral("recent: ") + read);
            // The last network is also the recent entry: named once, by the
            // start-up's own message about it.
            EXPECT_EQ(records.mid(3),
                      QStringList({QStringLiteral("message: ") + read +
                                       QStringLiteral(": the last network was not found under this session's "
                                                      "regional settings. Its name was written under other "
                                                      "regional settings: it is ") +
                                       path + QStringLiteral(" under ") + platform::CodePageInWords(f.codePage) +
                                       QStringLiteral(". It is kept for a start under those settings."),
                                   QStringLiteral("shown over: Default.net - ") + ProductTitle(),
                                   QStringLiteral("caption: Default.net - ") + ProductTitle()}));
        }
    }
}

// The first user's day under the regional settings that wrote an unmarked
// file: start, open another network, exit. The recent list moves the old
// path one place down after its own line was replaced; it keeps its bytes,
// the file gains no mark, and a start under other settings and one more
// under the file's own still list it as it was written.
TEST_F(StartAndExit, AnotherNetworkOpenedLeavesAnUnmarkedSettingsFileUnmarked) {
    for (const auto& f : testsupport::kEarlierRegions) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(QDir(work.path()).mkpath(f.folder));
        const QString path = work.filePath(f.folder + QStringLiteral("/Ridge.net"));
        const QString opened = work.filePath(f.folder + QStringLiteral("/Valley.net"));
        writeNetwork(path, "Ridge");
        writeNetwork(opened, "Valley");
        const QByteArray written = testsupport::WrittenBy(f, path);
        const QString ini = work.filePath(QStringLiteral("day-%1.ini").arg(QLatin1String(f.name)));
        WriteFile(ini, "DrawFontbold\t0\r\nLastProject\t" + written + "\r\nPrevious0\t" + written + "\r\n");

        QStringList records;
        ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, f.locale, opened));
        EXPECT_EQ(records, QStringList({QStringLiteral("project: ") + path, QStringLiteral("unit: Ridge"),
                                        QStringLiteral("recent: ") + path,
                                        QStringLiteral("caption: Ridge.net - ") + ProductTitle(),
                                        QStringLiteral("opened: ") + opened}));
        QByteArray after = testsupport::ReadFile(ini);
        EXPECT_FALSE(after.contains(";CodePage=")) << after.toStdString();
        EXPECT_TRUE(after.contains("Previous1\t" + written + "\r\n")) << after.toStdString();
        EXPECT_TRUE(after.contains("LastProject\t" + opened.toUtf8() + "\r\n")) << after.toStdString();

        for (const char* locale : {"C", f.locale}) {
            SCOPED_TRACE(locale);
            ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, locale));
            EXPECT_EQ(records.mid(0, 3), QStringList({QStringLiteral("project: ") + opened, QStringLiteral("unit: Valley"),
                                                      QStringLiteral("recent: ") + opened}));
            after = testsupport::ReadFile(ini);
            EXPECT_FALSE(after.contains(";CodePage=")) << after.toStdString();
            EXPECT_TRUE(after.contains("Previous1\t" + written + "\r\n")) << after.toStdString();
        }
    }
}

// The per-user store, with no vlt.ini, written by an editor in the code page
// of an earlier run's regional settings (the last and two recent networks
// and the GPS log file): a whole start, open and exit under C, then one
// under the settings that wrote it. The run under C reads the names wrong:
// it names the networks with the settings that find them and keeps them;
// the run under the file's own settings opens and lists every one. No entry
// is dropped, every value read by the guess keeps its bytes, and none is
// written back as the UTF-8 of what C made of it.
TEST_F(StartAndExit, ThePerUserStoreInACodePageKeepsEveryEntryAndItsBytes) {
    for (const auto& f : testsupport::kEarlierRegions) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(QDir(work.path()).mkpath(f.folder));
        const auto in = [&](const char* name) { return work.filePath(f.folder + QLatin1Char('/') + QLatin1String(name)); };
        const QString last = in("Ridge.net"), older = in("Hill.net"), firstOpened = in("Valley.net"),
                      secondOpened = in("Lake.net"), log = in("GPS.TXT");
        writeNetwork(last, "Ridge");
        writeNetwork(older, "Hill");
        writeNetwork(firstOpened, "Valley");
        writeNetwork(secondOpened, "Lake");
        const QByteArray lastBytes = testsupport::WrittenBy(f, last), olderBytes = testsupport::WrittenBy(f, older),
                         logBytes = testsupport::WrittenBy(f, log);
        const QString ini = work.filePath(QStringLiteral("user-%1.ini").arg(QLatin1String(f.name)));
        WriteFile(ini, "[Settings]\r\nLastProject\t" + lastBytes + "\r\nPrevious0\t" + lastBytes + "\r\nPrevious1\t" +
                           olderBytes + "\r\nGPSlog\t" + logBytes + "\r\n");
        const auto holds = [](const QByteArray& file, const QByteArray& line) {
            return file.startsWith(line) || file.contains("\n" + line);
        };

        // Under C: every 8-bit name reads wrong here.
        const auto misread = [](const QByteArray& bytes) { return platform::DecodeCodePage(bytes, 1252); };
        const QString where = platform::CodePageInWords(f.codePage);
        QStringList records;
        ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, "C", firstOpened, Store::PerUser));
        const QString title = ProductTitle();
        EXPECT_EQ(records,
                  QStringList({QStringLiteral("project: Default.net"), QStringLiteral("unit: Unit    1"),
                               QStringLiteral("recent: ") + misread(lastBytes),
                               QStringLiteral("message: These recent networks were not found under this session's "
                                              "regional settings. Their names were written under other regional "
                                              "settings, which find them, so they stay on the File menu:\n") +
                                   misread(olderBytes) + QStringLiteral(" (") + older + QStringLiteral(" under ") +
                                   where + QLatin1Char(')'),
                               // The caption still names the last network as read.
                               QStringLiteral("shown over: Ridge.net - ") + title,
                               QStringLiteral("message: ") + misread(lastBytes) +
                                   QStringLiteral(": the last network was not found under this session's regional "
                                                  "settings. Its name was written under other regional settings: "
                                                  "it is ") +
                                   last + QStringLiteral(" under ") + where +
                                   QStringLiteral(". It is kept for a start under those settings."),
                               QStringLiteral("shown over: Default.net - ") + title,
                               QStringLiteral("caption: Default.net - ") + title,
                               QStringLiteral("menu: ") + misread(lastBytes) + QLatin1Char('|') + misread(olderBytes),
                               QStringLiteral("gps log: ") + misread(logBytes),
                               QStringLiteral("opened: ") + firstOpened}));
        QByteArray after = testsupport::ReadFile(ini);
        for (const QByteArray& line :
             {"LastProject\t" + firstOpened.toUtf8() + "\r\n", "Previous0\t" + firstOpened.toUtf8() + "\r\n",
              "Previous1\t" + lastBytes + "\r\n", "Previous2\t" + olderBytes + "\r\n", "GPSlog\t" + logBytes + "\r\n"})
            EXPECT_TRUE(holds(after, line)) << line.toStdString() << "\n" << after.toStdString();
        for (const QByteArray& bytes : {lastBytes, olderBytes, logBytes})
            EXPECT_FALSE(after.contains(misread(bytes).toUtf8())) << after.toStdString();
        EXPECT_FALSE(after.contains(";CodePage=")) << after.toStdString();
        EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("vlt.ini"))));

        // Under the settings that wrote the file: every name reads as written.
        ASSERT_NO_FATAL_FAILURE(records =
                                    runWholeProgram(QDir(work.path()), ini, f.locale, secondOpened, Store::PerUser));
        EXPECT_EQ(records, QStringList({QStringLiteral("project: ") + firstOpened, QStringLiteral("unit: Valley"),
                                        QStringLiteral("recent: ") + firstOpened,
                                        QStringLiteral("caption: Valley.net - ") + title,
                                        QStringLiteral("menu: ") + QStringList{firstOpened, last, older}.join(QLatin1Char('|')),
                                        QStringLiteral("gps log: ") + log,
                                        QStringLiteral("opened: ") + secondOpened}));
        after = testsupport::ReadFile(ini);
        for (const QByteArray& line :
             {"LastProject\t" + secondOpened.toUtf8() + "\r\n", "Previous0\t" + secondOpened.toUtf8() + "\r\n",
              "Previous1\t" + firstOpened.toUtf8() + "\r\n", "Previous2\t" + lastBytes + "\r\n",
              "Previous3\t" + olderBytes + "\r\n", "GPSlog\t" + logBytes + "\r\n"})
            EXPECT_TRUE(holds(after, line)) << line.toStdString() << "\n" << after.toStdString();
        EXPECT_FALSE(after.contains(";CodePage=")) << after.toStdString();
    }
}

// Recent networks of an unmarked settings file that were deleted, started
// under the regional settings that wrote their names, in either store: the
// first start names them once, whole, and takes them off the File menu;
// the second says nothing, and the file no longer holds them. No other
// common code page names a file for them, so no hint of other regional
// settings is given.
TEST_F(StartAndExit, DeletedRecentNetworksOfTheSettingsThatWroteThemAreNamedOnce) {
    for (const Store store : {Store::ProgramFolder, Store::PerUser}) {
        for (const auto& f : testsupport::kEarlierRegions) {
            SCOPED_TRACE(std::string(f.name) + (store == Store::PerUser ? " per user" : " vlt.ini"));
            ASSERT_TRUE(QDir(work.path()).mkpath(f.folder + QStringLiteral("/old")));
            const QString kept = work.filePath(f.folder + QStringLiteral("/Ridge.net"));
            const QString deleted = work.filePath(f.folder + QStringLiteral("/old/") + f.folder.section(QLatin1Char('/'), 1) +
                                                  QStringLiteral(".net"));
            const QString alsoDeleted = work.filePath(f.folder + QStringLiteral("/Gone.net"));
            writeNetwork(kept, "Ridge");
            writeNetwork(deleted, "Old");
            writeNetwork(alsoDeleted, "Gone");
            ASSERT_TRUE(QFile::remove(deleted) && QFile::remove(alsoDeleted));
            const QByteArray keptBytes = testsupport::WrittenBy(f, kept);
            const QByteArray lines = "LastProject\t" + keptBytes + "\r\nPrevious0\t" + keptBytes + "\r\nPrevious1\t" +
                                     testsupport::WrittenBy(f, deleted) + "\r\nPrevious2\t" +
                                     testsupport::WrittenBy(f, alsoDeleted) + "\r\n";
            const QString ini = work.filePath(QStringLiteral("deleted-%1.ini").arg(QLatin1String(f.name)));
            WriteFile(ini, (store == Store::PerUser ? "[Settings]\r\n" : "DrawFontbold\t0\r\n") + lines);

            const auto messages = [](const QStringList& records) {
                QStringList said = records;
                said.removeIf([](const QString& r) { return !r.startsWith(QLatin1String("message: ")); });
                return said;
            };
            QStringList records;
            ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, f.locale, {}, store));
            EXPECT_EQ(messages(records),
                      QStringList{QStringLiteral("message: These recent networks no longer exist and were taken off "
                                                 "the File menu:\n") +
                                  deleted + QLatin1Char('\n') + alsoDeleted});
            EXPECT_EQ(records.value(0), QStringLiteral("project: ") + kept);
            QByteArray after = testsupport::ReadFile(ini);
            EXPECT_FALSE(after.contains(testsupport::WrittenBy(f, deleted))) << after.toStdString();
            EXPECT_FALSE(after.contains(testsupport::WrittenBy(f, alsoDeleted))) << after.toStdString();
            EXPECT_TRUE(after.contains("Previous0\t" + keptBytes + "\r\n")) << after.toStdString();

            ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, f.locale, {}, store));
            EXPECT_EQ(messages(records), QStringList());
            EXPECT_EQ(records.value(0), QStringLiteral("project: ") + kept);
        }
    }
}

} // namespace

namespace {

// The records of a run that are messages.
QStringList messagesOf(const QStringList& records) {
    QStringList said = records;
    said.removeIf([](const QString& r) { return !r.startsWith(QLatin1String("message: ")); });
    return said;
}

} // namespace

// An unmarked settings file of code page 1251, in either store, started
// under Japanese settings: the two recent networks ".../вышка.net" and
// ".../вышки.net" and the two values of GPSlog and AdrgDrive read alike
// there (a lower-case Cyrillic letter before "." is no Shift-JIS
// character). They are still two files and two values: the start names
// both networks with the settings that find them, the File menu keeps both,
// and the exit writes each value back under its own key in its own bytes.
// The run under the settings that wrote the file then opens and lists every
// one by its right name.
TEST_F(StartAndExit, RecentNetworksAndValuesWhoseNamesReadAlikeStayTwo) {
    const testsupport::EarlierRegion& cyrillic = testsupport::kEarlierRegions[1];
    ASSERT_TRUE(QDir(work.path()).mkpath(cyrillic.folder));
    const auto in = [&](const QString& name) { return work.filePath(cyrillic.folder + QLatin1Char('/') + name); };
    const QString last = work.filePath(QStringLiteral("Ridge.net"));
    const QString tower = in(QStringLiteral("вышка.net")), towers = in(QStringLiteral("вышки.net"));
    writeNetwork(last, "Ridge");
    writeNetwork(tower, "Tower");
    writeNetwork(towers, "Towers");
    const QByteArray towerBytes = testsupport::WrittenBy(cyrillic, tower),
                     towersBytes = testsupport::WrittenBy(cyrillic, towers),
                     logBytes = testsupport::WrittenBy(cyrillic, in(QStringLiteral("вышка.txt"))),
                     adrgBytes = testsupport::WrittenBy(cyrillic, in(QStringLiteral("вышки.txt")));
    const auto misread = [](const QByteArray& bytes) { return platform::DecodeCodePage(bytes, 932); };
    ASSERT_EQ(misread(towerBytes), misread(towersBytes));
    ASSERT_EQ(misread(logBytes), misread(adrgBytes));
    const QByteArray lines = "LastProject\t" + last.toUtf8() + "\r\nPrevious0\t" + last.toUtf8() + "\r\nPrevious1\t" +
                             towerBytes + "\r\nPrevious2\t" + towersBytes + "\r\nGPSlog\t" + logBytes +
                             "\r\nAdrgDrive\t" + adrgBytes + "\r\n";
    const QString where = platform::CodePageInWords(1251);
    for (const Store store : {Store::ProgramFolder, Store::PerUser}) {
        SCOPED_TRACE(store == Store::PerUser ? "per user" : "vlt.ini");
        const QString ini = work.filePath(store == Store::PerUser ? QStringLiteral("alike-user.ini")
                                                                  : QStringLiteral("alike-program.ini"));
        WriteFile(ini, (store == Store::PerUser ? "[Settings]\r\n" : "DrawFontbold\t0\r\n") + lines);
        QStringList records;
        ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, "ja_JP.UTF-8", {}, store));
        EXPECT_EQ(records.value(0), QStringLiteral("project: ") + last);
        EXPECT_EQ(messagesOf(records),
                  QStringList{QStringLiteral("message: These recent networks were not found under this session's "
                                             "regional settings. Their names were written under other regional "
                                             "settings, which find them, so they stay on the File menu:\n") +
                              misread(towerBytes) + QStringLiteral(" (") + tower + QStringLiteral(" under ") + where +
                              QStringLiteral(")\n") + misread(towersBytes) + QStringLiteral(" (") + towers +
                              QStringLiteral(" under ") + where + QLatin1Char(')')});
        if (store == Store::PerUser)
            EXPECT_TRUE(records.contains(QStringLiteral("menu: ") +
                                         QStringList{last, misread(towerBytes), misread(towersBytes)}.join(QLatin1Char('|'))))
                << records.join(QLatin1Char('\n')).toStdString();
        const QByteArray after = testsupport::ReadFile(ini);
        for (const QByteArray& line : {"Previous0\t" + last.toUtf8(), "Previous1\t" + towerBytes,
                                       "Previous2\t" + towersBytes, "GPSlog\t" + logBytes, "AdrgDrive\t" + adrgBytes})
            EXPECT_TRUE(after.contains("\n" + line + "\r\n")) << line.toStdString() << "\n" << after.toStdString();

        ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, cyrillic.locale, {}, store));
        EXPECT_EQ(messagesOf(records), QStringList());
        if (store == Store::PerUser)
            EXPECT_TRUE(records.contains(QStringLiteral("menu: ") + QStringList{last, tower, towers}.join(QLatin1Char('|'))))
                << records.join(QLatin1Char('\n')).toStdString();
    }
}

// A last network that only the regional settings that wrote its name find
// is named at the first start under settings that misread it, and kept; the
// next start under the same settings opens the empty network without the
// same word again. Other settings that misread it name it once too.
TEST_F(StartAndExit, AKeptLastNetworkIsNamedOnceUnderTheSettingsThatMisreadIt) {
    const testsupport::EarlierRegion& cyrillic = testsupport::kEarlierRegions[1];
    ASSERT_TRUE(QDir(work.path()).mkpath(cyrillic.folder));
    const QString path = work.filePath(cyrillic.folder + QStringLiteral("/Ridge.net"));
    writeNetwork(path, "Ridge");
    const QByteArray written = testsupport::WrittenBy(cyrillic, path);
    const QString ini = work.filePath(QStringLiteral("kept-once.ini"));
    WriteFile(ini, "DrawFontbold\t0\r\nLastProject\t" + written + "\r\nPrevious0\t" + written + "\r\n");
    const auto keptMessage = [&](int codePage) {
        return QStringLiteral("message: ") + platform::DecodeCodePage(written, codePage) +
               QStringLiteral(": the last network was not found under this session's regional settings. Its name "
                              "was written under other regional settings: it is ") +
               path + QStringLiteral(" under ") + platform::CodePageInWords(1251) +
               QStringLiteral(". It is kept for a start under those settings.");
    };
    const struct {
        const char* locale;
        QStringList said;
    } runs[] = {{"C", {keptMessage(1252)}}, {"C", {}}, {"ja_JP.UTF-8", {keptMessage(932)}}, {"ja_JP.UTF-8", {}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.locale);
        QStringList records;
        ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, r.locale));
        EXPECT_EQ(messagesOf(records), r.said);
        EXPECT_EQ(records.value(0), QStringLiteral("project: Default.net"));
        EXPECT_TRUE(testsupport::ReadFile(ini).contains("LastProject\t" + written + "\r\n"));
    }
    QStringList records;
    ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, cyrillic.locale));
    EXPECT_EQ(records.value(0), QStringLiteral("project: ") + path);
    EXPECT_EQ(messagesOf(records), QStringList());
}

// A last network (and first recent one) whose settings line holds the
// bytes of its file's own name, as the file system holds it (an older
// system's name in code page 1250, 1251, 932 or Latin-1, or UTF-8), started
// under the C, Polish, Russian and Japanese regional settings, which read
// those bytes alike or otherwise: each start reopens that very file, says
// nothing, and leaves the line's bytes as they were.
TEST_F(StartAndExit, ALastNetworkNamedByItsOwnBytesReopensUnderEveryRegionalSettings) {
    const struct {
        const char* what;
        QByteArray name;
    } names[] = {
        {"1250", "sie\xE6.net"},
        {"1251", "\xE2\xFB\xF8\xEA\xE0.net"},
        {"932", "\x83\x6C\x83\x62\x83\x67.net"},
        {"Latin-1", "caf\xE9.net"},
        {"UTF-8", "caf\xC3\xA9.net"},
    };
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(aliasRuntimeFolder()));   // where the runs' alias folders go
    const QByteArray folder = QFile::encodeName(QFileInfo(work.path()).canonicalFilePath());
    int n = 0;
    for (const auto& c : names) {
        SCOPED_TRACE(c.what);
        writeNetwork(work.filePath(QStringLiteral("plain.net")), QStringLiteral("Ridge %1").arg(++n));
        const QByteArray file = folder + '/' + c.name;
        ASSERT_EQ(std::rename(QFile::encodeName(work.filePath(QStringLiteral("plain.net"))).constData(), file.constData()), 0);
        const QString ini = work.filePath(QStringLiteral("bytes-%1.ini").arg(n));
        const QByteArray lines = "DrawFontbold\t0\r\nLastProject\t" + file + "\r\nPrevious0\t" + file + "\r\n";
        for (const char* locale : {"C", "pl_PL.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8"}) {
            SCOPED_TRACE(locale);
            WriteFile(ini, lines);
            QStringList records;
            ASSERT_NO_FATAL_FAILURE(records = runWholeProgram(QDir(work.path()), ini, locale));
            EXPECT_EQ(records.value(1), QStringLiteral("unit: Ridge %1").arg(n)) << records.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(messagesOf(records), QStringList());
            const QByteArray after = testsupport::ReadFile(ini);
            EXPECT_TRUE(after.contains("LastProject\t" + file + "\r\n")) << after.toStdString();
            EXPECT_TRUE(after.contains("Previous0\t" + file + "\r\n")) << after.toStdString();
            EXPECT_FALSE(after.contains("velatra-names-")) << after.toStdString();
        }
        ASSERT_EQ(::unlink(file.constData()), 0);
    }
}
