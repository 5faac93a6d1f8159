// The common dialogs, driven as a user would: real Qt dialogs, offscreen.
#include "core/CommonDialogs.h"
#include "core/DrawFont.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "platform/NativeNames.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using testsupport::WhenModal;
using testsupport::WriteFile;

namespace {

// Keeps the current folder of the process as the test found it.
struct CurrentFolderGuard {
    QString saved = QDir::currentPath();
    ~CurrentFolderGuard() { QDir::setCurrent(saved); }
};

QString nameField(QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QStringLiteral("<no name field>");
}

void typeName(QFileDialog* dialog, const QString& name) {
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

// ------------------------------------------------------------- filters

struct FilterCase {
    const char* name;
    QString filterName, pattern;
    QStringList expected;
};

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, PatternsMatchEitherLetterCase) {
    EXPECT_EQ(FileDialogFilters(GetParam().filterName, GetParam().pattern), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Filters,
    ::testing::Values(
        FilterCase{"one", "Network files", "*.net", {"Network files (*.net *.NET)"}},
        FilterCase{"several_patterns", "Pictures", "*.bmp;*.jpg", {"Pictures (*.bmp *.BMP *.jpg *.JPG)"}},
        FilterCase{"mixed_case_pattern", "Map", "*.Map", {"Map (*.Map *.map *.MAP)"}},
        FilterCase{"every_file", "All files", "*.*", {"All files (*)"}},
        FilterCase{"more_pairs_after_nul",
                   QStringLiteral("Text") + QChar(0) + "*.txt" + QChar(0) + "Log", "*.log",
                   {"Text (*.txt *.TXT)", "Log (*.log *.LOG)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ initial folder

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir.filePath("demo.net"), "x");
        ASSERT_TRUE(QDir(dir.path()).mkdir("maps"));
    }
    QTemporaryDir dir;
    CurrentFolderGuard guard;
};

TEST_F(FileDialogs, OpenProposesANameOnlyWhenTheFileExists) {
    struct Case {
        QString initial, folder, name;
    };
    QDir::setCurrent(dir.filePath("maps"));
    const QString maps = dir.filePath("maps");
    for (const Case& c : {Case{dir.filePath("demo.net"), dir.path(), "demo.net"},
                          Case{dir.filePath("gone.net"), dir.path(), ""},
                          Case{dir.filePath("*.NET"), dir.path(), "*.NET"},   // wildcard matching demo.net
                          Case{dir.filePath("*.map"), dir.path(), ""},
                          Case{"gone.net", maps, ""},                          // no folder part: current folder
                          Case{"", maps, ""},
                          Case{maps, maps, ""}}) {                             // a folder itself
        const FileDialogSetup s = OpenFileDialogSetup(c.initial, "Network", "*.net", "Open", "net");
        EXPECT_EQ(s.folder, c.folder) << c.initial.toStdString();
        EXPECT_EQ(s.fileName, c.name) << c.initial.toStdString();
    }
}

TEST_F(FileDialogs, OpenReturnsTheChosenFile) {
    WhenModal<QFileDialog>([this](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Open network"));
        EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_EQ(nameField(d), QStringLiteral("demo.net"));
        EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Networks (*.net *.NET)"));
        static_cast<QDialog*>(d)->accept();   // as the Open button does
    });
    EXPECT_EQ(ShowOpenFileDialog(nullptr, dir.filePath("demo.net"), "Networks", "*.net", "Open network", "net"),
              dir.filePath("demo.net"));
}

TEST_F(FileDialogs, CancelGivesNothingAndKeepsTheCurrentFolder) {
    const QString before = QDir::currentPath();
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(ShowOpenFileDialog(nullptr, dir.filePath("demo.net"), "Networks", "*.net", "Open", "net"), QString());
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(ShowSaveFileDialog(nullptr, dir.filePath("new.net"), "Networks", "*.net", "Save", "net"), QString());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(FileDialogs, SaveProposesThePathAddsTheExtensionAndMovesTheCurrentFolder) {
    const QString maps = dir.filePath("maps");
    WhenModal<QFileDialog>([maps](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));   // replacing asks first
        EXPECT_EQ(d->directory().absolutePath(), QDir(maps).absolutePath());
        EXPECT_EQ(nameField(d), QStringLiteral("proposed.net"));
        typeName(d, QStringLiteral("plain"));
        static_cast<QDialog*>(d)->accept();   // as the Open button does
    });
    const QString chosen =
        ShowSaveFileDialog(nullptr, QDir(maps).filePath("proposed.net"), "Networks", "*.net", "Save", "net");
    EXPECT_EQ(chosen, QDir(maps).filePath("plain.net"));
    EXPECT_EQ(QDir::currentPath(), QDir(maps).absolutePath());
}

// ------------------------------------------------ the name the user gives

// How and when the user names the file in the save dialog.
enum class Giving {
    KeysAsItShows,               // typed at once, before the window is active
    PutInAsItShows,              // put in at once, as a paste does
    KeysOnceTheFolderHasLoaded,  // typed once the list is filled and the box has the focus
    PutInWhileTheListHasFocus,   // put in while the keyboard focus is in the file list
};
struct NameCase {
    const char* name;
    Giving giving;
};

class SaveDialogName : public FileDialogs, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveDialogName, TheNameGivenIsTheFileReturned) {
    // The proposed file exists, so the dialog's list marks it as it opens;
    // the list of a folder of many files is filled after the dialog shows.
    const QString maps = QDir(dir.filePath("maps")).absolutePath();
    constexpr int kFiles = 400;
    WriteFile(QDir(maps).filePath("proposed.net"), "x");
    for (int i = 0; i < kFiles; ++i) WriteFile(QDir(maps).filePath(QStringLiteral("other%1.net").arg(i)), "x");
    const Giving giving = GetParam().giving;
    int questions = -1;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = d->findChild<QListView*>(QStringLiteral("listView"));
        auto* files = d->findChild<QFileSystemModel*>();
        ASSERT_TRUE(box && list && files);
        if (giving == Giving::KeysOnceTheFolderHasLoaded || giving == Giving::PutInWhileTheListHasFocus) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return box->hasFocus() && files->rowCount(files->index(maps)) >= kFiles + 1; }, 20000))
                << "the list never held the folder's files with the name box in focus";
        }
        if (giving == Giving::PutInWhileTheListHasFocus) {
            // The files are shown as a list or in detail, whichever view is up.
            QAbstractItemView* view = list;
            if (auto* detail = d->findChild<QAbstractItemView*>(QStringLiteral("treeView")); detail && detail->isVisible())
                view = detail;
            view->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }, 30000));
        }
        if (giving == Giving::PutInAsItShows || giving == Giving::PutInWhileTheListHasFocus) {
            box->setText(QStringLiteral("chosen"));
        } else {
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("chosen"));
        }
        EXPECT_EQ(box->text(), QStringLiteral("chosen"));
        // Enter, as the user ends the dialog; a question inside it (the
        // proposed file "already exists") would mean the name was lost.
        questions = testsupport::WithoutWaitingOnNested(
            [d] { QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return); },
            QStringLiteral("Enter in the save dialog"), 0);
        if (d->isVisible()) d->reject();
    });
    const QString chosen =
        ShowSaveFileDialog(nullptr, QDir(maps).filePath("proposed.net"), "Networks", "*.net", "Save", "net");
    EXPECT_EQ(chosen, QDir(maps).filePath("chosen.net"));
    EXPECT_EQ(questions, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveDialogName,
    ::testing::Values(NameCase{"keys_as_it_shows", Giving::KeysAsItShows},
                      NameCase{"put_in_as_it_shows", Giving::PutInAsItShows},
                      NameCase{"keys_once_the_folder_has_loaded", Giving::KeysOnceTheFolderHasLoaded},
                      NameCase{"put_in_while_the_list_has_focus", Giving::PutInWhileTheListHasFocus}),
    [](const auto& info) { return std::string(info.param.name); });

// The test's own answer to a file dialog names the file it is given at
// once and once the dialog's folder has loaded.
TEST_F(FileDialogs, TheTestsAnswerIsTheFileReturned) {
    const QString maps = QDir(dir.filePath("maps")).absolutePath();
    WriteFile(QDir(maps).filePath("proposed.net"), "x");
    for (const bool waitForTheFolder : {false, true}) {
        const QString path = QDir(maps).filePath(waitForTheFolder ? "later.net" : "atonce.net");
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            if (waitForTheFolder) {
                auto* files = d->findChild<QFileSystemModel*>();
                ASSERT_NE(files, nullptr);
                EXPECT_TRUE(QTest::qWaitFor([&] { return d->isActiveWindow() && files->rowCount(files->index(maps)) >= 1; }, 20000));
            }
            EXPECT_TRUE(testsupport::AnswerFileDialog(d, path));
        });
        EXPECT_EQ(ShowSaveFileDialog(nullptr, QDir(maps).filePath("proposed.net"), "Networks", "*.net", "Save", "net"),
                  path);
    }
}

// --------------------------------------------------------------- folder

TEST_F(FileDialogs, FolderBrowserStartsAtAnExistingInitialFolder) {
    const QString maps = QDir(dir.filePath("maps")).absolutePath();
    WhenModal<QFileDialog>([maps](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pick a folder"));
        EXPECT_EQ(d->directory().absolutePath(), maps);
        static_cast<QDialog*>(d)->accept();   // as the Open button does
    });
    EXPECT_EQ(BrowseForFolder(nullptr, "Pick a folder", 0, maps), maps);

    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(BrowseForFolder(nullptr, "Pick a folder", 64, maps), QString());
}

TEST_F(FileDialogs, FolderBrowserWithoutUsableInitialFolderStartsAtTheDesktop) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString start = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    for (const QString& initial : {QString(), dir.filePath("no/such/folder")}) {
        WhenModal<QFileDialog>([start](QFileDialog* d) {
            EXPECT_EQ(d->directory().absolutePath(), QDir(start).absolutePath());
            d->reject();
        });
        BrowseForFolder(nullptr, "Pick", 0, initial);
    }
}

// ------------------------------------------- names that are not UTF-8

// A file saved by an older system in code page 1252: Qt's own dialog leaves
// it out; ours lists it by a name Qt can spell and opens it.
class ForeignNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir runtime;   // the alias folders of this test program
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("maps"));
        native = QFile::encodeName(dir.filePath("maps")) + "/caf\xe9.net";
        FILE* f = std::fopen(native.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("network bytes", f);
        std::fclose(f);
    }
    void TearDown() override { QProcess::execute("rm", {"-rf", dir.path()}); }   // Qt cannot see it
    QTemporaryDir dir;
    QByteArray native;
    CurrentFolderGuard guard;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot open>");
}

QStringList listed(QFileDialog* d) {
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!view || !view->model()) return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}

// Activates an entry of the file list, as a double click or Enter does.
void openListed(QFileDialog* d, const QString& name) {
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex entry = view->model()->index(row, 0, root);
        if (entry.data().toString() == name) {
            emit view->activated(entry);
            return;
        }
    }
    ADD_FAILURE() << "not listed: " << name.toStdString();
}

// Waits until the dialog's file list has been read for its folder.
void waitForListing(QFileDialog* d, const QString& name) {
    for (int i = 0; i < 200 && !listed(d).contains(name); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

TEST_F(ForeignNames, TheOpenDialogListsAndOpensTheFile) {
    const QString spelled = QString::fromUtf8("caf\xc3\xa9.net");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        waitForListing(d, spelled);
        EXPECT_TRUE(listed(d).contains(spelled)) << listed(d).join(", ").toStdString();
        typeName(d, spelled);
        static_cast<QDialog*>(d)->accept();
    });
    const QString chosen = ShowOpenFileDialog(nullptr, dir.filePath("maps"), "Networks", "*.net", "Open", "net");
    EXPECT_EQ(QFileInfo(chosen).fileName(), spelled);
    EXPECT_EQ(readAll(chosen), "network bytes");
}

TEST_F(ForeignNames, EnteringTheFolderInTheDialogListsTheFile) {
    const QString spelled = QString::fromUtf8("caf\xc3\xa9.net");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        waitForListing(d, QStringLiteral("maps"));
        EXPECT_FALSE(listed(d).contains(spelled));
        openListed(d, QStringLiteral("maps"));   // as a double click does
        waitForListing(d, spelled);
        EXPECT_TRUE(listed(d).contains(spelled)) << listed(d).join(", ").toStdString();
        typeName(d, spelled);
        static_cast<QDialog*>(d)->accept();
    });
    const QString chosen = ShowOpenFileDialog(nullptr, dir.path(), "Networks", "*.net", "Open", "net");
    EXPECT_EQ(readAll(chosen), "network bytes");
}

// A file opened through the alias folder of its folder (as the program
// opens it) is offered again in the dialog at its folder: "Look in" names
// that real folder, never the alias folder, which vanishes with the run.
// Entering it again by its path shows the real folder too.
TEST_F(ForeignNames, LookInNamesTheRealFolderOfAFileOpenedThroughItsAlias) {
    const QString alias = platform::SpellablePath(native);
    ASSERT_TRUE(platform::IsInAliasFolder(alias)) << alias.toStdString();
    const QString real = QDir::toNativeSeparators(QFileInfo(dir.filePath("maps")).canonicalFilePath());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const QString& initial : {alias, dir.filePath("maps")}) {
        SCOPED_TRACE(initial.toStdString());
        QString shown, tip, where;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            waitForListing(d, QString::fromUtf8("caf\xc3\xa9.net"));
            QCoreApplication::processEvents();
            auto* lookIn = d->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
            if (lookIn) {
                lookIn->grab();   // as it is painted for the user
                shown = lookIn->currentText();
                tip = lookIn->toolTip();
            }
            where = d->directory().absolutePath();
            d->reject();
        });
        ShowOpenFileDialog(nullptr, initial, "Networks", "*.net", "Open", "net");
        EXPECT_TRUE(platform::IsInAliasFolder(where)) << "the file list is no longer the alias folder's";
        EXPECT_EQ(shown, real);
        EXPECT_FALSE(shown.contains(runtime)) << shown.toStdString();
        EXPECT_FALSE(tip.contains(runtime)) << tip.toStdString();
    }
}

// The toolkit's dialog keeps the folders it showed (the last one, its back
// list) in its own settings file as it closes: a file chosen in an alias
// folder, or a folder browsed to through one, leaves the real folder there,
// never the alias folder, which names nothing after the run.
TEST_F(ForeignNames, TheDialogsMemoryKeepsNoAliasFolder) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString memory = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const QString spelled = QString::fromUtf8("caf\xc3\xa9.net");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        waitForListing(d, spelled);
        typeName(d, spelled);
        static_cast<QDialog*>(d)->accept();
    });
    const QString chosen = ShowOpenFileDialog(nullptr, dir.filePath("maps"), "Networks", "*.net", "Open", "net");
    ASSERT_TRUE(platform::IsInAliasFolder(chosen)) << chosen.toStdString();
    QByteArray kept = readAll(memory);
    EXPECT_FALSE(kept.contains(QFile::encodeName(runtime))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QUrl::fromLocalFile(dir.path()).toEncoded())) << kept.toStdString();

    WhenModal<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
    BrowseForFolder(nullptr, "Pick", 0, QFileInfo(chosen).absolutePath());
    kept = readAll(memory);
    EXPECT_FALSE(kept.contains(QFile::encodeName(runtime))) << kept.toStdString();

    // The alias root itself, reached through "Look in", is forgotten too.
    const QString root = QFileInfo(QFileInfo(chosen).absolutePath()).absolutePath();
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(root);
        QCoreApplication::processEvents();
        d->reject();
    });
    ShowOpenFileDialog(nullptr, root, "Networks", "*.net", "Open", "net");
    kept = readAll(memory);
    EXPECT_FALSE(kept.contains(QFile::encodeName(runtime))) << kept.toStdString();
}

// --------------------------------------------------------------- colour

TEST(ColorDialog, OffersGreysFirstAndKeepsTheUsersCustomColours) {
    customColors().fill(0);
    WhenModal<QColorDialog>([](QColorDialog* d) {
        EXPECT_EQ(QColorDialog::customColor(0).rgb() & RGB_MASK, qRgb(15, 15, 15) & RGB_MASK);
        EXPECT_EQ(QColorDialog::customColor(15).rgb() & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK);
        QColorDialog::setCustomColor(3, QColor(200, 10, 10));   // the user keeps a red
        d->setCurrentColor(QColor(10, 20, 30));
        static_cast<QDialog*>(d)->accept();   // as the Open button does
    });
    EXPECT_EQ(ChooseColorDialog(nullptr, QColor(1, 2, 3)), QColor(10, 20, 30));

    // Offered again; cancel gives back the colour handed in.
    WhenModal<QColorDialog>([](QColorDialog* d) {
        EXPECT_EQ(QColorDialog::customColor(3), QColor(200, 10, 10));
        QColorDialog::setCustomColor(0, Qt::black);   // the user blackens the first one
        d->reject();
    });
    EXPECT_EQ(ChooseColorDialog(nullptr, QColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(customColors()[0], 0u);

    // A black first colour brings the greys back.
    WhenModal<QColorDialog>([](QColorDialog* d) {
        EXPECT_EQ(QColorDialog::customColor(0).rgb() & RGB_MASK, qRgb(15, 15, 15) & RGB_MASK);
        EXPECT_EQ(QColorDialog::customColor(3).rgb() & RGB_MASK, qRgb(63, 63, 63) & RGB_MASK);
        d->reject();
    });
    ChooseColorDialog(nullptr, Qt::white);
}

// ----------------------------------------------------------------- font

// A family of this machine with a bold italic face ("" when none).
QString familyWithBoldItalic() {
    for (const QString& family : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(family);
        for (const QString& style : styles)
            if (style.contains("Bold") && (style.contains("Italic") || style.contains("Oblique"))) return family;
    }
    return QString();
}

TEST(DrawFontDialog, OkReplacesTheDrawingFontAndCancelKeepsIt) {
    const QString family = familyWithBoldItalic();
    REQUIRE_COUNTERPART(!family.isEmpty(), "a bold italic font (fonts-dejavu-core)");
    drawFont() = DrawFontState{};
    WhenModal<QFontDialog>([family](QFontDialog* d) {
        d->setCurrentFont(QFont(family, 12, QFont::Bold, true));
        d->accept();
    });
    ChooseDrawFont(nullptr);
    EXPECT_EQ(drawFont().DrawFontName, family.left(kFaceNameMaxLength));
    EXPECT_EQ(drawFont().DrawFontSize, 12);
    EXPECT_TRUE(drawFont().DrawFontBold);
    EXPECT_TRUE(drawFont().DrawFontItalic);

    const DrawFontState before = drawFont();
    WhenModal<QFontDialog>([](QFontDialog* d) {
        d->setCurrentFont(QFont(QStringLiteral("Serif"), 30));
        d->reject();
    });
    ChooseDrawFont(nullptr);
    EXPECT_EQ(drawFont().DrawFontName, before.DrawFontName);
    EXPECT_EQ(drawFont().DrawFontSize, before.DrawFontSize);
}

TEST(DrawFontDialog, LongFaceNamesAreCutTo31Characters) {
    drawFont() = DrawFontState{};
    drawFont().DrawFontName = QString(32, QLatin1Char('F'));
    drawFont().DrawFontSize = 9;
    drawFont().DrawFontBold = false;
    const QFont start = DrawFontDialogStart();
    EXPECT_EQ(start.family(), QString(31, QLatin1Char('F')));
    EXPECT_EQ(start.pointSize(), 9);
    EXPECT_FALSE(start.bold());
    drawFont() = DrawFontState{};
}

} // namespace
