// Every window and dialog of both programs, found by walking the programs
// (every menu item, the windows other windows offer, the radio path viewer),
// fits the smallest screen meant, 1024 x 768, and lies whole on it: as it
// opens, and after each of its option buttons and check boxes is clicked in
// turn and each of its pages shown, as a user clicks through it. Its texts
// fit their controls as it opens. A failure names the window, the menu item
// that opened it and the click after which it no longer fits.
#include "tests/app/ProgramWalk.h"
#include "tests/app/SmallestScreen.h"
#include "tests/app/SyntheticWorld.h"
#include "tests/app/TextFit.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <cstdio>
#include <set>

namespace {

using namespace syntheticworld;
using smallestscreen::kScreenHeight_px;
using smallestscreen::kScreenWidth_px;

// While a window is clicked through, a window a click opens modally (a
// question, a file chooser) is answered "Cancel" at once, unless the walk
// is visiting it.
class ModalCanceller {
public:
    explicit ModalCanceller(const std::set<QWidget*>& visiting) : m_visiting(visiting) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { cancel(); });
        m_poll.start();
    }

private:
    void cancel() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_visiting.count(modal)) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
    }

    const std::set<QWidget*>& m_visiting;
    QTimer m_poll;
};

class EveryWindow : public SyntheticWorld {
protected:
    void SetUp() override {
        SyntheticWorld::SetUp();
        startWorld();
        if (HasFatalFailure()) return;
        main->move(0, 0);   // whole on the screen, as the dialogs centred over it are to be
        picture = newMapPicture();
        ASSERT_NE(picture, nullptr);
        pictures::state().CurrentPicture = picture;
        // The walk answers every modal window itself, after it has looked
        // at it, which takes longer than the world's patience.
        keeper.stop();
    }
    void TearDown() override {
        pictures::printerService() = savedPrinters;
        programrun::flushDeletes();
        SyntheticWorld::TearDown();
    }

    void checkWindow(QWidget* window, const QString& how) {
        const std::string where = programwalk::FormClass(window).toStdString() + " (" + how.toStdString() + ")";
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
        ++windows;
        checkFits(window, where);
        // The main window and the map picture stand for the whole walk: their
        // commands are the walk itself.
        if (window == main || window == picture.data()) return;
        visiting.insert(window);
        clickThrough(window, where);
        visiting.erase(window);
    }

    void checkFits(QWidget* window, const std::string& where) {
        for (const textfit::Cut& cut : textfit::CutTexts(window))
            ADD_FAILURE() << where << ": " << cut.control.toStdString() << " \"" << cut.text.toStdString() << "\" "
                          << cut.why.toStdString();
        for (const QString& failure : textfit::ScreenFitFailures(window, QSize(kScreenWidth_px, kScreenHeight_px)))
            ADD_FAILURE() << where << " " << failure.toStdString();
    }

    // Each option button and check box clicked in turn, as the window's
    // user clicks through it, then each page of its page stacks and tabs.
    void clickThrough(QWidget* window, const std::string& where) {
        QPointer<QWidget> guard(window);
        const ModalCanceller canceller(visiting);
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b)) buttons.emplace_back(b);
        for (const QPointer<QAbstractButton>& b : buttons) {
            if (!guard || !guard->isVisible()) return;
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            const std::string clicked = textfit::WithoutAccessKeys(b->text()).toStdString();
            b->click();
            QApplication::processEvents();
            if (!guard || !guard->isVisible()) return;   // the click closed the window, as some do
            checkFits(window, where + " after a click on \"" + clicked + "\"");
        }
        for (QStackedWidget* pages : window->findChildren<QStackedWidget*>())
            for (int i = 0; i < pages->count() && guard && pages->isVisible(); ++i) {
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                checkFits(window, where + " on page " + std::to_string(i) + " of " +
                                      textfit::ControlName(pages).toStdString());
            }
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count() && guard && tabs->isVisible(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                checkFits(window, where + " on the tab \"" + textfit::WithoutAccessKeys(tabs->tabText(i)).toStdString() +
                                      "\"");
            }
    }

    QPointer<frmPic> picture;   // a command may close it
    pictures::PrinterService savedPrinters = pictures::printerService();
    std::set<QWidget*> visiting;
    int windows = 0;
};

TEST_F(EveryWindow, EveryWindowOfBothProgramsFitsTheSmallestScreenAsItIsClickedThrough) {
    if (smallestscreen::kSmallestScreen)
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(kScreenWidth_px, kScreenHeight_px));
    programwalk::Walker walk(main, [this](QWidget* w, const QString& how) { checkWindow(w, how); });
    programwalk::WalkBothPrograms(walk, main, picture, work.filePath(QStringLiteral("page.pdf")));
    for (const QString& form : programwalk::SourceForms())
        EXPECT_TRUE(walk.reached().contains(form)) << form.toStdString() << " was never reached by the walk";
    EXPECT_GT(windows, 0);
}

} // namespace
