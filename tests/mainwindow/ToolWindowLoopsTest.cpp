// Tool windows running a loop of their own (the city picker of Map
// properties while it reads and while it lists, the object editor's file
// dialogs and questions, the radio link window's Options, the
// save-before-continuing dialog) while the user minimises the main window
// and clicks a main menu title, or minimises and restores it. Each loop is
// driven from inside itself, then answered as its user would. Nothing is
// freed under the loop (the sanitizer build stops on any use after free),
// what the user answered is kept (the city applied, the file saved, the
// option taken), the tool window closes once its loop has ended while the
// main window is still minimised, and a main window restored meanwhile
// keeps its tool window and is not minimised again.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "coordinates/CoordinateState.h"
#include "core/MessageBox.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "link/LinkState.h"
#include "link/frmLink.h"
#include "overlays/frmCity.h"
#include "overlays/frmObject.h"
#include "pictures/ObjectEditorLink.h"
#include "platform/ProgramFolder.h"
#include "mainwindow/frmSaveNet.h"
#include "network/SaveBeforeContinuing.h"
#include "terrain/frmMapPro.h"
#include "views/Observation.h"
#include "views/frmObs.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

using testsupport::MessageCapture;
using testsupport::WhenModal;

// What the user does while the loop runs.
enum class Meanwhile {
    MinimiseAndClickAMenu,   // the main window minimised, then a menu title clicked
    MinimiseThenRestore,     // minimised, then restored before the loop is answered
};

const char* nameOf(Meanwhile m) {
    return m == Meanwhile::MinimiseAndClickAMenu ? "minimised, menu clicked" : "minimised, restored";
}

// The texts of a window's boxes as they stood when the window closed (or
// as they stand now, while it is open).
class BoxesAtClose : public QObject {
public:
    BoxesAtClose(QWidget* window, std::vector<QLineEdit*> boxes) : m_window(window) {
        for (QLineEdit* b : boxes) m_boxes.emplace_back(b);
        window->installEventFilter(this);
    }
    QStringList texts() const {
        if (!m_window) return m_atClose;
        QStringList now;
        for (const QPointer<QLineEdit>& b : m_boxes) now << (b ? b->text() : QString());
        return now;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Close) {
            m_atClose.clear();
            for (const QPointer<QLineEdit>& b : m_boxes) m_atClose << (b ? b->text() : QString());
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::vector<QPointer<QLineEdit>> m_boxes;
    QStringList m_atClose;
};

class ToolWindowLoops : public FileCommandsTest {
public:
    void TearDown() override {
        frmCity::setPhaseHook({});
        if (!programFolder.isEmpty()) platform::SetProgramFolder(programFolder);
        programFolder.clear();
        closingAnswers.reset();
        if (frmObject* editor = frmObject::instance()) {
            editor->setAttribute(Qt::WA_DeleteOnClose, false);
            delete editor;
        }
        FileCommandsTest::TearDown();
        radiolink::state() = radiolink::LinkState{};
    }

    // Minimises the main window and clicks a menu title, or minimises and
    // restores it: from inside the loop a tool window runs.
    void disturb(Meanwhile m) {
        // Each change is let through the window system before the next, as
        // a user's clicks are: a late echo of one would undo the other.
        main->setWindowState(main->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        ASSERT_TRUE(main->isMinimized());
        if (m == Meanwhile::MinimiseAndClickAMenu) {
            emit main->topMenu(1)->aboutToShow();
        } else {
            main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
            QCoreApplication::processEvents();
            ASSERT_FALSE(main->isMinimized());
        }
    }

    // Lets held closes and deferred deletions run.
    static void settle() { programrun::flushDeletes(); }

    // A cities file of the program folder, with the folder set to the
    // test's own for as long as the test runs.
    void writeCities(const QByteArray& bytes) {
        const QString folder = work.filePath("program");
        if (programFolder.isEmpty()) programFolder = platform::ProgramFolder();
        QDir().mkpath(folder);
        testsupport::WriteFile(folder + "/cities.dat", bytes);
        platform::SetProgramFolder(folder);
    }

    // The object editor, opened as its menu item does, with a new line of
    // one point: unsaved work.
    frmObject* editorWithAPoint() {
        EXPECT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
        frmObject* editor = frmObject::instance();
        if (!editor) return nullptr;
        programSettings().overlays.ObjectDrive = work.path() + "/";
        editor->NewLines();
        CoordinateState& c = coordinateState();
        c.CursorLat = 45.5f;
        c.CursorLon = -73.25f;
        c.CursorElevation = 120;
        pictures::objectEditorLink().putWaypoint();
        EXPECT_TRUE(editor->modified());
        return editor;
    }

    // "Close object editor", asked when a close held meanwhile runs, is
    // answered Yes from here on.
    void answerClosingYes() {
        closingAnswers.emplace();
        closingAnswers->setAnswerFunction([](const QString& text, int) {
            return text == QLatin1String("Close object editor") ? MsgResult::Yes : MsgResult::No;
        });
    }

    frmMain* mainWindow() const { return main; }
    QString workFile(const QString& name) const { return work.filePath(name); }
    void chooseFile(const QString& path) { chooseInFileDialog(path); }

    static void clickButton(QMessageBox* box, QMessageBox::StandardButton which) {
        QAbstractButton* b = box->button(which);
        ASSERT_NE(b, nullptr) << box->text().toStdString();
        b->click();
    }

    std::optional<MessageCapture> closingAnswers;
    QString programFolder;
};

// One nested loop a tool window owns: `run` opens the window, starts the
// loop, calls `meanwhile` from inside it, answers it, and returns the tool
// window; `kept` checks the work the answer was for.
struct LoopCase {
    const char* name;
    std::function<QWidget*(ToolWindowLoops&, const std::function<void()>& meanwhile)> run;
    std::function<void(ToolWindowLoops&)> kept;
    // The tool window afterwards: closed when the main window stayed
    // minimised, open when it was restored meanwhile. The editor that the
    // user kept by answering No, and Map properties that the new network
    // closes before its question, are neither.
    bool closesWithTheMinimise = true;
};

QString cityRow(frmCity* picker, const QString& name) {
    for (int r = 0; r < picker->count(); ++r)
        if (picker->shownText(r) == name) return QString::number(r);
    return QString();
}

// Map properties' place boxes, read as the window closes.
BoxesAtClose* mapBoxes = nullptr;

// Map properties opened on a cities file of `cities`, its place boxes
// watched; null when it did not open.
terrain::frmMapPro* OpenMapPropertiesOn(ToolWindowLoops& t, const QByteArray& cities) {
    t.writeCities(cities);
    t.mainWindow()->runCommand(QStringLiteral("mnuFileMap"));
    terrain::frmMapPro* map = terrain::frmMapPro::current();
    if (map) mapBoxes = new BoxesAtClose(map, {map->Text1, map->Text2});
    return map;
}

// "Beta" chosen in the picker and taken with OK.
void PickBeta(frmCity* picker) {
    const QString row = cityRow(picker, QStringLiteral("Beta"));
    ASSERT_FALSE(row.isEmpty());
    picker->selectRow(row.toInt());
    QTest::mouseClick(picker->Command3, Qt::LeftButton);
}

// Beta's place stood in Map properties' boxes as the window closed.
void ExpectBetaTaken(ToolWindowLoops&) {
    EXPECT_EQ(mapBoxes->texts(), (QStringList{"8.5", "46.75"}));
    delete mapBoxes;
    mapBoxes = nullptr;
}

TEST_F(ToolWindowLoops, NothingIsFreedUnderALoopAndTheAnswerIsKept) {
    const LoopCase cases[] = {
        {"city picker, listing",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             terrain::frmMapPro* map =
                 OpenMapPropertiesOn(t, "Velatra Labels\r\nFF,45.5,7.25,Alpha\r\nFF,46.75,8.5,Beta\r\n");
             if (!map) return nullptr;
             WhenModal<frmCity>([meanwhile](frmCity* picker) {
                 meanwhile();
                 PickBeta(picker);
             });
             QTest::mouseClick(map->Command2, Qt::LeftButton);
             return map;
         },
         ExpectBetaTaken},
        {"city picker, reading a long list",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             QByteArray bytes = "Velatra Labels\r\n";
             for (int i = 0; bytes.size() < 1200 * 1024; ++i)
                 bytes += "FF,45.5,7.5,Place " + QByteArray::number(100000 + i) + "\r\n";
             bytes += "FF,46.75,8.5,Beta\r\n";
             terrain::frmMapPro* map = OpenMapPropertiesOn(t, bytes);
             if (!map) return nullptr;
             frmCity::setPhaseHook([meanwhile](frmCity&, frmCity::Phase phase) {
                 if (phase == frmCity::Phase::Reading) meanwhile();
                 if (phase == frmCity::Phase::Showing) WhenModal<frmCity>(PickBeta);
             });
             QTest::mouseClick(map->Command2, Qt::LeftButton);
             return map;
         },
         ExpectBetaTaken},
        {"object editor, save dialog",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             frmObject* editor = t.editorWithAPoint();
             if (!editor) return nullptr;
             t.answerClosingYes();
             const QString path = t.workFile("walk.plt");
             WhenModal<QFileDialog>([meanwhile, path](QFileDialog* d) {
                 meanwhile();
                 testsupport::AnswerFileDialog(d, path);
             });
             editor->mnuSave->trigger();
             return editor;
         },
         [](ToolWindowLoops& t) {
             const QByteArray saved = testsupport::ReadFile(t.workFile("walk.plt"));
             EXPECT_TRUE(saved.contains("45.50000,-73.25000,0,120")) << saved.toStdString();
         }},
        {"object editor, load dialog",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             frmObject* editor = t.editorWithAPoint();
             if (!editor) return nullptr;
             const QString path = t.workFile("walk.plt");
             EXPECT_TRUE(editor->Save(path));
             editor->NewLines();
             t.answerClosingYes();
             WhenModal<QFileDialog>([meanwhile, path](QFileDialog* d) {
                 meanwhile();
                 testsupport::AnswerFileDialog(d, path);
             });
             editor->mnuLoad->trigger();
             return editor;
         },
         [](ToolWindowLoops& t) {
             if (frmObject* editor = frmObject::instance(); editor && editor->isVisible()) {
                 EXPECT_EQ(editor->FilePath, t.workFile("walk.plt"));
                 EXPECT_TRUE(editor->List1->findItems(QStringLiteral("45.50000,-73.25000,0,120"), Qt::MatchExactly)
                                 .size() == 1);
             }
         }},
        // The question before a load, answered Yes: the save dialog that
        // follows, then the load dialog, cancelled.
        {"object editor, save-them-now question",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             frmObject* editor = t.editorWithAPoint();
             if (!editor) return nullptr;
             const QString path = t.workFile("kept.plt");
             WhenModal<QMessageBox>([&t, meanwhile, path](QMessageBox* box) {
                 EXPECT_EQ(box->text(), QStringLiteral("The changes to L1X-line00.plt are not saved.\nSave them now?"));
                 meanwhile();
                 WhenModal<QFileDialog>([&t, path](QFileDialog* save) {
                     testsupport::AnswerFileDialog(save, path);
                     // Armed once the save dialog has gone, so that it is
                     // the load dialog that is cancelled.
                     WhenModal<QFileDialog>([&t](QFileDialog* load) {
                         t.answerClosingYes();
                         load->reject();
                     });
                 });
                 clickButton(box, QMessageBox::Yes);
             });
             editor->mnuLoad->trigger();
             return editor;
         },
         [](ToolWindowLoops& t) {
             const QByteArray saved = testsupport::ReadFile(t.workFile("kept.plt"));
             EXPECT_TRUE(saved.contains("45.50000,-73.25000,0,120")) << saved.toStdString();
         }},
        // The editor's own close question, asked by a menu title click while
        // it adds points, answered No: the editor stays and is not asked
        // about again.
        {"object editor, its own close question",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             frmObject* editor = t.editorWithAPoint();
             if (!editor) return nullptr;
             static int asked;
             asked = 0;
             WhenModal<QMessageBox>([meanwhile](QMessageBox* box) {
                 ++asked;
                 EXPECT_EQ(box->text(), QStringLiteral("Close object editor"));
                 meanwhile();
                 clickButton(box, QMessageBox::No);
             });
             emit t.mainWindow()->topMenu(2)->aboutToShow();
             settle();
             EXPECT_EQ(asked, 1);
             return editor;
         },
         [](ToolWindowLoops&) {
             frmObject* editor = frmObject::instance();
             ASSERT_NE(editor, nullptr);
             EXPECT_TRUE(editor->isVisible());
             EXPECT_TRUE(editor->modified());
         },
         false},
        {"radio link window, Observe > Options",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             network::state() = network::NetworkState{};
             network::ReDimNetwork(2, 4, 2);
             for (int u : {1, 2}) network::state().membership(1, u) = network::kMemberBit;
             radiolink::state().linkPair = {2, 1, 1};
             {
                 MessageCapture computing;   // no map: the computation says so
                 t.mainWindow()->runCommand(QStringLiteral("mnuRadioLink"));
             }
             frmLink* link = frmLink::current();
             if (!link) return nullptr;
             views::observationState().options.FlightFramesPerSecond = 3;
             WhenModal<frmObs>([meanwhile](frmObs* options) {
                 meanwhile();
                 options->Text2->selectAll();
                 QTest::keyClicks(options->Text2, QStringLiteral("7"));
                 QTest::mouseClick(options->Command1, Qt::LeftButton);
             });
             link->menu21_Click(frmLink::kObserveOptions);
             return link;
         },
         [](ToolWindowLoops&) { EXPECT_EQ(views::observationState().options.FlightFramesPerSecond, 7.0f); }},
        // The save-before-continuing dialog of a new network, asked while
        // Map properties stood open: the network saved under the name given.
        {"save before continuing",
         [](ToolWindowLoops& t, const std::function<void()>& meanwhile) -> QWidget* {
             t.mainWindow()->runCommand(QStringLiteral("mnuFileMap"));
             QPointer<QWidget> map = terrain::frmMapPro::current();
             network::state().ProjectFile = QStringLiteral("default.net");
             network::state().NetworkModified = true;
             const QString path = t.workFile("club.net");
             WhenModal<frmSaveNet>([&t, meanwhile, path](frmSaveNet* dialog) {
                 meanwhile();
                 t.chooseFile(path);
                 dialog->List1->item(network::kMapRow)->setCheckState(Qt::Unchecked);
                 dialog->Command1->click();
             });
             EXPECT_FALSE(mainwindow::CleanNet());   // saved: the caller goes on
             return map;
         },
         [](ToolWindowLoops& t) { EXPECT_TRUE(QFileInfo::exists(t.workFile("club.net"))); },
         false},
    };
    for (const LoopCase& c : cases) {
        for (Meanwhile m : {Meanwhile::MinimiseAndClickAMenu, Meanwhile::MinimiseThenRestore}) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(m));
            TearDown();
            for (const char* name : {"walk.plt", "kept.plt", "club.net"}) QFile::remove(work.filePath(name));
            SetUp();
            QPointer<QWidget> tool = c.run(*this, [this, m] { disturb(m); });
            settle();
            c.kept(*this);
            if (m == Meanwhile::MinimiseAndClickAMenu) {
                EXPECT_TRUE(main->isMinimized());
                if (c.closesWithTheMinimise) {
                    EXPECT_TRUE(!tool || !tool->isVisible());
                }
            } else {
                // Restored meanwhile: the close the minimise asked is
                // dropped, and nothing minimises the main window again.
                EXPECT_FALSE(main->isMinimized());
                if (c.closesWithTheMinimise) {
                    EXPECT_TRUE(tool && tool->isVisible());
                }
            }
            EXPECT_FALSE(TaskGoesOn());
        }
    }
}

} // namespace
