#include "tests/app/ProgramWalk.h"

#include "core/TaskControl.h"
#include "mainwindow/MenuTree.h"
#include "pathviewer/frmPath.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "tests/app/PdfPrinter.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace programwalk {

namespace {

// The caption as the user reads it: no access keys, no padding.
QString Caption(const QAbstractButton* b) { return b->text().remove(u'&').trimmed(); }

// Buttons that belong to a control of their own (a tab bar's arrows, a
// spin box's or a scroll bar's steps), not to the window.
bool PartOfAControl(const QAbstractButton* b) {
    for (const QObject* p = b->parent(); p; p = p->parent())
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QScrollBar*>(p))
            return true;
    return false;
}

// Runs `action` while a poller of its own visits every modal window the
// action opens (a timer's handler does not run again while it runs, so a
// modal window opened inside another's visit needs a poller of its own).
template <typename Poll>
void WhilePolling(const Poll& poll, const std::function<void()>& action) {
    QTimer poller;
    poller.setInterval(10);
    QObject::connect(&poller, &QTimer::timeout, poll);
    poller.start();
    action();
}

// How long a window shown by a visitor's own steps may stand unanswered
// before it fails the walk: the visitor answers its windows at once.
constexpr int kVisitorPatienceMs = 15000;

// The kinds of file one save dialog is answered with, at most.
constexpr int kMaxSavedKinds = 8;

void FlushDeletes() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

// Calls `shown` for every widget shown while it lives.
class ShowFilter : public QObject {
public:
    explicit ShowFilter(std::function<void(QWidget*)> shown) : m_shown(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    ~ShowFilter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) m_shown(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_shown;
};


QString NameAmongSiblings(const QWidget* w) {
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QWidget* parent = w->parentWidget();
    if (!parent) return name;
    int same = 0, index = 0;
    for (const QWidget* sibling : parent->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->objectName() != w->objectName() || sibling->metaObject() != w->metaObject()) continue;
        if (sibling == w) index = same;
        ++same;
    }
    if (same > 1) name += QStringLiteral("[%1]").arg(index);
    return name;
}

QString FormClass(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!name.contains(QLatin1String("frm"))) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
        if (status == 0 && demangled) name = QString::fromLatin1(demangled);
        std::free(demangled);
    }
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

bool IsToolkitDialog(const QWidget* w) {
    return qobject_cast<const QFileDialog*>(w) || qobject_cast<const QMessageBox*>(w) ||
           qobject_cast<const QColorDialog*>(w) || qobject_cast<const QFontDialog*>(w) ||
           qobject_cast<const QInputDialog*>(w) || qobject_cast<const QProgressDialog*>(w) ||
           QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QPrint")) ||
           QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QPageSetup"));
}

QStringList SourceForms() {
    QStringList forms;
    const QString root = testsupport::SourceDir();
    QDirIterator it(root, {QStringLiteral("frm*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")) ||
            relative.count(QLatin1Char('/')) != 1)
            continue;
        forms << QFileInfo(path).completeBaseName();
    }
    forms.sort();
    forms.removeDuplicates();
    return forms;
}

std::vector<MenuCommand> MenuCommands() {
    std::vector<MenuCommand> commands;
    for (const mainwindow::MenuRows& menu : mainwindow::MenuTable())
        for (const mainwindow::MenuItemRow& row : menu.items) {
            if (row.flags & (mainwindow::kSeparator | mainwindow::kOpensSubmenu | mainwindow::kEndsSubmenu)) continue;
            if (QLatin1String(row.caption) == QLatin1String("-")) continue;
            const QString name = QString::fromLatin1(row.name);
            commands.push_back({name, row.index, mainwindow::MenuItemKey(name, row.index)});
        }
    return commands;
}

void TypeInto(QLineEdit* box, const QString& text) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    box->insert(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
    QApplication::processEvents();
}

bool LeftAloneRole(const QAbstractButton* button);

bool LeftAlone(const QAbstractButton* button) { return LeftAloneCaption(Caption(button)) || LeftAloneRole(button); }

bool LeftAloneCaption(const QString& caption) {
    // The buttons and menu items that end the window, and those that start
    // a drawing, a computation, a print, a recording, a reading from a
    // device or a flight that plays until it is stopped.
    static const QSet<QString> captions = {
        QStringLiteral("OK"),           QStringLiteral("Cancel"),           QStringLiteral("Close"),
        QStringLiteral("Exit"),         QStringLiteral("Quit"),             QStringLiteral("Yes"),
        QStringLiteral("No"),           QStringLiteral("Done"),             QStringLiteral("Draw"),
        QStringLiteral("Draw route"),   QStringLiteral("Compute"),          QStringLiteral("Extract"),
        QStringLiteral("Print"),        QStringLiteral("Read"),             QStringLiteral("Play back"),
        QStringLiteral("Pause"),        QStringLiteral("Performance test"), QStringLiteral("Start add"),
        QStringLiteral("Start next sequence"), QStringLiteral("Find next sequence"), QStringLiteral("Load data"),
        QStringLiteral("View flight"),  QStringLiteral("Large window"),     QStringLiteral("Stereo view"),
    };
    return captions.contains(caption);
}

bool LeftAloneRole(const QAbstractButton* button) {
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isDefault()) return true;
    for (const QObject* p = button->parent(); p; p = p->parent())
        if (const auto* box = qobject_cast<const QDialogButtonBox*>(p)) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QAbstractButton*>(button));
            return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole ||
                   role == QDialogButtonBox::YesRole || role == QDialogButtonBox::NoRole ||
                   role == QDialogButtonBox::DestructiveRole;
        }
    return false;
}

Walker::Walker(frmMain* main, Visitor visit) : m_main(main), m_visit(std::move(visit)) {
    m_poll.setInterval(10);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { pollModal(); });
    // A window of a form never reached that an action shows and closes
    // again itself (the flight window while a flight is made) is visited
    // while it stands when the action lets events run; it counts as
    // reached in any case, as its user saw it.
    m_showFilter = std::make_unique<ShowFilter>([this](QWidget* w) {
        if (m_before.empty() || !w->isWindow() || w == m_main || qobject_cast<QMenu*>(w) || IsToolkitDialog(w)) return;
        const QString form = FormClass(w);
        if (form.startsWith(QLatin1String("frm"))) m_shownByActions.insert(form);
    });
}

Walker::~Walker() = default;

void Walker::runCommand(const MenuCommand& c) {
    m_visited.clear();   // every window of the last command is closed
    m_how = c.key;
    m_command = c;
    m_kindsLeft.erase(c.key);
    m_openAgain.erase(c.key);
    const WindowList before = openWindows();
    m_before.push_back(before);
    m_poll.start();
    m_main->runCommand(c.name, c.index);
    QApplication::processEvents();
    visitNewWindows(before);
    m_poll.stop();
    m_before.pop_back();
    m_command = {};
}

std::vector<MenuCommand> Walker::commandsWithKindsLeft() const {
    std::vector<MenuCommand> commands;
    for (const auto& [key, c] : m_kindsLeft) commands.push_back(c);
    return commands;
}

std::vector<MenuCommand> Walker::commandsToOpenAgain() const {
    std::vector<MenuCommand> commands;
    for (const auto& [key, c] : m_openAgain) commands.push_back(c);
    return commands;
}

// A save dialog answered with "walk-<n>.<kind>" in the save folder, the
// kinds its filters offer taken in turn by the showings of its caption; an
// open dialog with the file saved last of a kind it offers.
bool Walker::answerFileDialog(QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || m_saveFolder.isEmpty()) return false;
    QStringList kinds;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    for (const QString& filter : dialog->nameFilters())
        for (const QRegularExpressionMatch& m : pattern.globalMatch(filter))
            if (!kinds.contains(m.captured(1).toLower())) kinds << m.captured(1).toLower();
    if (kinds.isEmpty()) return false;
    if (dialog->acceptMode() == QFileDialog::AcceptOpen) {
        if (dialog->fileMode() == QFileDialog::Directory) return false;
        for (auto it = m_savedFiles.crbegin(); it != m_savedFiles.crend(); ++it)
            if (kinds.contains(QFileInfo(*it).suffix().toLower()) && QFileInfo::exists(*it)) {
                testsupport::AnswerFileDialog(dialog, *it);
                return true;
            }
        if (!m_command.key.isEmpty() && m_clicking.isEmpty()) m_openAgain[m_command.key] = m_command;
        return false;
    }
    int& answered = m_saveAnswers[dialog->windowTitle()];
    const QString kind = kinds[answered % kinds.size()];
    ++answered;
    if (answered < kinds.size() && !m_command.key.isEmpty() && m_clicking.isEmpty()) m_kindsLeft[m_command.key] = m_command;
    QDir().mkpath(m_saveFolder);
    static int saved = 0;
    const QString path = QDir(m_saveFolder).filePath(QStringLiteral("walk-%1.%2").arg(++saved).arg(kind));
    for (const QString& filter : dialog->nameFilters())
        if (filter.contains(QStringLiteral("*.") + kind, Qt::CaseInsensitive)) {
            dialog->selectNameFilter(filter);
            break;
        }
    m_savedFiles << path;
    testsupport::AnswerFileDialog(dialog, path);
    return true;
}

void Walker::trigger(QAction* action, const QString& how) {
    m_visited.clear();
    m_how = how;
    const WindowList before = openWindows();
    m_before.push_back(before);
    m_poll.start();
    action->trigger();
    QApplication::processEvents();
    visitNewWindows(before);
    m_poll.stop();
    m_before.pop_back();
}

void Walker::act(const QString& how, const std::function<void()>& action) {
    const QString saved = m_how;
    m_how = how;
    const WindowList before = openWindows();
    m_before.push_back(before);
    const auto popBefore = qScopeGuard([this] { m_before.pop_back(); });
    WhilePolling([this] { pollModal(); }, [&] {
        action();
        QApplication::processEvents();
        visitNewWindows(before);
    });
    m_how = saved;
}

void Walker::click(QAbstractButton* button, const QString& how) {
    act(how, [button] { button->click(); });
}

void Walker::clickTab(QTabBar* tabs, int index, const QString& how) {
    act(how, [tabs, index] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center()); });
}

void Walker::open(const QString& how, const std::function<QWidget*()>& opener) {
    m_visited.clear();
    m_how = how;
    const WindowList before = openWindows();
    m_poll.start();
    const QPointer<QWidget> w = opener();
    QApplication::processEvents();   // may close and free it
    if (w && !m_visited.count(w)) {
        markVisited(w);
        handle(w);
    }
    visitNewWindows(before);
    m_poll.stop();
}

QSet<QString> Walker::reached() const { return m_reached + m_shownByActions; }

void Walker::look(QWidget* w, const QString& how) {
    m_reached.insert(FormClass(w));
    m_visit(w, how);
}

bool WindowList::contains(const QWidget* w) const {
    return w && std::any_of(m_windows.begin(), m_windows.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

WindowList Walker::openWindows() const {
    WindowList windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) windows.add(w);
    if (m_main && m_main->mdiArea())
        for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList())
            if (sub->widget()) windows.add(sub->widget());
    return windows;
}

// The visit of one window may close and free others of the list (a picture
// closed by a tool, a window deleted in a loop of its own): each is looked
// at only while it lives.
void Walker::visitNewWindows(const WindowList& before) {
    const WindowList now = openWindows();
    for (const QPointer<QWidget>& listed : now.entries()) {
        QWidget* w = listed.data();
        if (!w || before.contains(w) || m_visited.count(w) || w == m_main || qobject_cast<QMenu*>(w)) continue;
        if (w->inherits("QMdiSubWindow") || (!w->isWindow() && !isMdiChild(w))) continue;
        markVisited(w);
        handle(w);
    }
    FlushDeletes();
}

// A window visited is not visited again while it lives; a window made
// later at the same address is another window.
void Walker::markVisited(QWidget* w) {
    if (!m_visited.insert(w).second) return;
    ++m_visits;
    QObject::connect(w, &QObject::destroyed, &m_poll, [this, w] { m_visited.erase(w); });
}

bool Walker::isMdiChild(const QWidget* w) const {
    return m_main && m_main->mdiArea() && qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

// A modal window: the program's own is visited inside its loop (and
// clicked through, which may open another inside it), the toolkit's is
// cancelled.
void Walker::pollModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        visitShownMeanwhile();
        return;
    }
    if (m_visited.count(modal)) {
        // Visited once, it is not visited again; one that stands on as the
        // active window after its visit (its closing was lost while another
        // window it showed was answered) would hold the walk for good: it is
        // closed again, as its user's Esc would, and named on the trace.
        if (m_handling.count(modal)) {
            m_standing.clear();
        } else if (modal != m_standing) {
            m_standing = modal;
            m_standingSince.start();
        } else if (m_standingSince.elapsed() > kVisitorPatienceMs) {
            std::fprintf(stderr, "walk: %s: %s stood open after its visit; closed again\n", qPrintable(m_how),
                         qPrintable(testsupport::DescribeWindow(modal)));
            m_standing.clear();
            testsupport::AnswerNo(modal);
        }
        return;
    }
    markVisited(modal);
    const QPointer<QWidget> guard(modal);
    const QString seen = testsupport::DescribeWindow(modal);
    if (m_atModal) {
        m_atModal(modal, m_how);
        if (!guard) {
            ADD_FAILURE() << m_how.toStdString() << ": " << seen.toStdString() << " went while it was looked at";
            return;
        }
    }
    if (answerFileDialog(modal)) return;
    if (IsToolkitDialog(modal)) close(modal);
    else handle(modal);
    // Visited once, it is not answered again: standing on, it would hold
    // the walk for good.
    if (guard && guard->isVisible() && QApplication::activeModalWidget() == guard) {
        ADD_FAILURE() << m_how.toStdString() << ": " << seen.toStdString() << " stayed open after the walk closed it";
        testsupport::AnswerNo(guard);
    }
}

// A window of a form never reached, shown and standing while the action
// that shows it still runs (a flight being made): visited, then closed,
// which ends what it shows as its user's closing would.
void Walker::visitShownMeanwhile() {
    if (m_before.empty()) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || m_before.back().contains(w) || m_visited.count(w) || w == m_main) continue;
        if (qobject_cast<QMenu*>(w) || IsToolkitDialog(w) || m_reached.contains(FormClass(w))) continue;
        if (!FormClass(w).startsWith(QLatin1String("frm"))) continue;
        markVisited(w);
        handle(w);
        return;
    }
}

void Walker::handle(QWidget* w) {
    QPointer<QWidget> guard(w);
    m_handling.insert(w);
    const std::shared_ptr<void> handled(nullptr, [this, w](void*) { m_handling.erase(w); });
    if (!IsToolkitDialog(w)) {
        const QString form = FormClass(w);
        m_reached.insert(form);
        // A window the visitor's own steps show is the visitor's to answer;
        // left standing, it fails the walk instead of holding it.
        testsupport::WithoutWaitingOnNested([&] { m_visit(w, m_how); }, m_how + QStringLiteral(" (visiting ") + form + u')',
                                            kVisitorPatienceMs, [this](QWidget* m) { return m_visited.count(m) > 0; });
        if (guard) lookAtPictureProperties(guard);
        if (m_clicksThrough && guard && guard->isVisible() && !m_clicking.contains(form)) {
            m_clicking << form;
            clickThrough(guard, m_how);
            m_clicking.removeLast();
            if (m_beforeClose && guard && guard->isVisible()) m_beforeClose(guard, m_how);
        }
    }
    if (guard) close(guard);
}

// A picture window of a kind not seen before, opened by a command: its
// properties are opened with it active (Picture properties of the File
// menu), as its user does; each kind of picture has its own window for them.
void Walker::lookAtPictureProperties(QWidget* w) {
    // The picture window is the main window's sub-window holding `w`.
    frmPic* picture = pictures::AsPictureWindow(w);
    if (!picture) picture = pictures::AsPictureWindow(w->parentWidget());
    QMdiSubWindow* sub = picture;
    if (qEnvironmentVariableIsSet("VLT_WALK_TRACE") && picture)
        std::fprintf(stderr, "walk: a picture of kind %d, %s\n", int(picture->Pictype), sub ? "in the main window" : "alone");
    if (!sub || !m_main || !m_main->mdiArea() || !m_pictureKinds.insert(picture->Pictype).second) return;
    QAction* item = m_main->menuItem(mainwindow::MenuItemKey(QStringLiteral("mnuFilePic"), -1));
    m_main->mdiArea()->setActiveSubWindow(sub);
    pictures::state().CurrentPicture = picture;
    if (!item || !item->isEnabled()) return;
    const QString saved = m_how;
    m_how += QStringLiteral(" > Picture properties");
    const WindowList before = openWindows();
    m_before.push_back(before);
    WhilePolling([this] { pollModal(); }, [&] {
        item->trigger();
        QApplication::processEvents();
        visitNewWindows(before);
    });
    m_before.pop_back();
    m_how = saved;
}

// The window clicked through as its user clicks through it: each option
// button and check box in turn, each tab, then its other buttons in their
// order. A button whose click opened a window is clicked again on the
// window's next opening only while a window it opened was never reached.
void Walker::clickThrough(QWidget* w, const QString& how) {
    QPointer<QWidget> guard(w);
    const QString form = FormClass(w);
    const auto stands = [&guard] { return guard && guard->isVisible(); };
    const auto afterClick = [&](const QString& what) {
        if (m_afterClick && stands()) m_afterClick(guard, how + QStringLiteral(" after a click on \"") + what + u'"');
    };
    std::vector<QPointer<QAbstractButton>> options, others;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->window() != w || PartOfAControl(b)) continue;
        if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b)) options.emplace_back(b);
        else others.emplace_back(b);
    }
    for (const QPointer<QAbstractButton>& b : options) {
        if (!stands()) return;
        if (!b || !b->isVisible() || !b->isEnabled()) continue;
        const QString caption = Caption(b);
        click(b, how + QStringLiteral(" > ") + caption);
        afterClick(caption);
    }
    for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
        const QPointer<QTabBar> bar(tabs);
        for (int i = 0; bar && i < bar->count(); ++i) {
            if (!stands()) return;
            if (!bar->isVisible() || !bar->isTabEnabled(i)) continue;
            const QString caption = bar->tabText(i).remove(u'&');
            clickTab(bar, i, how + QStringLiteral(" > tab ") + caption);
            afterClick(caption);
        }
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        const QPointer<QAbstractButton>& b = others[i];
        if (!stands()) return;
        if (!b || !b->isVisible() || !b->isEnabled() || LeftAlone(b)) continue;
        const QString caption = Caption(b);
        const QString key = QString::number(i) + u'/' + caption;
        QSet<QString>& offered = m_offers[form + u'/' + key];
        bool all_reached = !offered.isEmpty();
        for (const QString& f : offered) all_reached = all_reached && m_reached.contains(f);
        if (all_reached) continue;
        const QSet<QString> reached_before = m_reached;
        const long long visits_before = m_visits;
        click(b, how + QStringLiteral(" > ") + caption);
        if (m_visits != visits_before)
            for (const QString& f : m_reached)
                if (!reached_before.contains(f)) offered.insert(f);
        if (m_visits != visits_before && offered.isEmpty()) offered.insert(form);   // opened a form seen before
        afterClick(caption);
    }
    // The items of its menu bar, each menu in turn, as the buttons.
    std::vector<QPointer<QAction>> items;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) collect(a->menu());
            else if (!a->isSeparator()) items.emplace_back(a);
        }
    };
    for (QMenuBar* bar : w->findChildren<QMenuBar*>())
        if (bar->window() == w)
            for (QAction* a : bar->actions()) {
                if (a->menu()) collect(a->menu());
                else if (!a->isSeparator()) items.emplace_back(a);
            }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QPointer<QAction>& a = items[i];
        if (!stands()) return;
        if (!a || !a->isVisible() || !a->isEnabled()) continue;
        const QString caption = a->text().remove(u'&').trimmed();
        if (LeftAloneCaption(caption)) continue;
        QSet<QString>& offered = m_offers[form + QStringLiteral("/menu ") + QString::number(i) + u'/' + caption];
        bool all_reached = !offered.isEmpty();
        for (const QString& f : offered) all_reached = all_reached && m_reached.contains(f);
        if (all_reached) continue;
        const QSet<QString> reached_before = m_reached;
        const long long visits_before = m_visits;
        triggerItem(a, how + QStringLiteral(" > ") + caption);
        if (m_visits != visits_before)
            for (const QString& f : m_reached)
                if (!reached_before.contains(f)) offered.insert(f);
        if (m_visits != visits_before && offered.isEmpty()) offered.insert(form);
        afterClick(caption);
    }
}

void Walker::triggerItem(QAction* action, const QString& how) {
    act(how, [action] { action->trigger(); });
}

void Walker::close(QWidget* w) {
    // A question the closing asks (throw the changes away?) runs a loop of
    // its own, in which the walk's poller does not run when this is its
    // handler: a poller of its own answers it.
    QTimer answers;
    answers.setInterval(10);
    QObject::connect(&answers, &QTimer::timeout, [this] { pollModal(); });
    answers.start();
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        if (dialog->isVisible()) dialog->reject();
        else dialog->close();
        // A window that asked before throwing away the walk's changes and
        // was told No still stands: closed as its Cancel would close it.
        if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->close();
    } else {
        w->close();
    }
    QApplication::processEvents();
}

StartWatcher::StartWatcher(Visitor visit) : m_visit(std::move(visit)) { qApp->installEventFilter(this); }

StartWatcher::~StartWatcher() { qApp->removeEventFilter(this); }

bool StartWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || IsToolkitDialog(w) || qobject_cast<QMenu*>(w) || qobject_cast<frmMain*>(w)) return false;
    const QString form = FormClass(w);
    if (!form.startsWith(QLatin1String("frm")) || m_reached.contains(form)) return false;
    m_reached.insert(form);
    // Visited once it stands, while the start waits on it.
    QTimer::singleShot(0, w, [this, guard = QPointer<QWidget>(w)] {
        if (guard && guard->isVisible() && m_visit) m_visit(guard, QStringLiteral("the program starting"));
    });
    return false;
}

bool NotChosen(const QString& name) {
    static const QSet<QString> names = {QStringLiteral("mnuFileExit"), QStringLiteral("mnuHelpContents"),
                                        QStringLiteral("mnuHelpSearch"), QStringLiteral("mnuHelpCheck"),
                                        QStringLiteral("mnuViewFlight")};
    return names.contains(name);
}

bool ChosenFirst(const QString& name) { return name == QLatin1String("mnuRadioLink"); }

bool ChosenLast(const QString& name) {
    static const QSet<QString> names = {QStringLiteral("mnuFileNewNet"), QStringLiteral("mnuFileOpenNet"),
                                        QStringLiteral("mnuFileMRU"),     // the networks saved by the walk
                                        QStringLiteral("mnuFileMapPrev"), QStringLiteral("mnuFileMapNext"),
                                        QStringLiteral("mnuFileOpenMap"), QStringLiteral("mnuViewWorld"),
                                        QStringLiteral("mnuFixmap"),      QStringLiteral("mnuFitMapUnits"),
                                        QStringLiteral("mnuOrtho"),       QStringLiteral("mnuProject")};
    return names.contains(name);
}

std::vector<MenuCommand> WalkOrder() {
    std::vector<MenuCommand> commands;
    for (const MenuCommand& c : MenuCommands())
        if (ChosenFirst(c.name)) commands.push_back(c);
    for (const MenuCommand& c : MenuCommands())
        if (!ChosenFirst(c.name) && !ChosenLast(c.name) && !NotChosen(c.name)) commands.push_back(c);
    for (const MenuCommand& c : MenuCommands())
        if (ChosenLast(c.name)) commands.push_back(c);
    return commands;
}

void BackToThePicture(frmMain* main, frmPic* picture) {
    if (!picture) return;
    pictures::state().CurrentPicture = picture;
    // The picture window is itself the area's window.
    if (picture->mdiArea()) main->mdiArea()->setActiveSubWindow(picture);
}

void WalkBothPrograms(Walker& walk, frmMain* main, QPointer<frmPic>& picture, const QString& pdf_path) {
    UsePdfPrinter(pdf_path);
    walk.answerSaveDialogsIn(QFileInfo(pdf_path).absolutePath() + QStringLiteral("/saved"));
    std::vector<MenuCommand> commands;
    for (const MenuCommand& c : MenuCommands())
        if (ChosenFirst(c.name)) commands.push_back(c);
    for (const MenuCommand& c : MenuCommands())
        if (!ChosenFirst(c.name) && !ChosenLast(c.name)) commands.push_back(c);
    for (const MenuCommand& c : MenuCommands())
        if (ChosenLast(c.name)) commands.push_back(c);
    walk.look(main, QStringLiteral("the program started"));
    if (picture) walk.look(picture, QStringLiteral("the map picture"));
    for (const MenuCommand& c : commands) {
        if (NotChosen(c.name)) continue;
        QAction* item = main->menuItem(c.key);
        if (!item || !item->isEnabled()) {
            if (qEnvironmentVariableIsSet("VLT_WALK_TRACE"))
                std::fprintf(stderr, "walk: %s is greyed (task %d, picture %s)\n", qPrintable(c.key), int(TaskOpen()),
                             picture ? "open" : "closed");
            continue;
        }
        // A command whose save dialog offers several kinds of file is chosen
        // once for each.
        for (int kind = 0; kind < kMaxSavedKinds; ++kind) {
            walk.runCommand(c);
            // A command that drew into a new picture leaves the walk on the map picture.
            BackToThePicture(main, picture);
            bool again = false;
            for (const MenuCommand& left : walk.commandsWithKindsLeft()) again = again || left.key == c.key;
            if (!again || !item->isEnabled()) break;
        }
    }
    // The commands whose open dialog found no file the walk had saved yet,
    // now that the walk has saved its files.
    for (const MenuCommand& c : walk.commandsToOpenAgain()) {
        QAction* item = main->menuItem(c.key);
        if (!item || !item->isEnabled()) continue;
        walk.runCommand(c);
        BackToThePicture(main, picture);
    }
    // The radio path viewer, its own program: every item of its menus, then
    // the window itself.
    auto* viewer = new frmPath;
    // Deleted at the end of the walk unless the walk closed it for good.
    const auto deleteViewer = qScopeGuard([guarded = QPointer<frmPath>(viewer)] { delete guarded.data(); });
    viewer->show();
    QApplication::processEvents();
    for (QMenu* menu : viewer->findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu() || !action->isEnabled()) continue;
            if (action->text().remove(u'&').compare(QLatin1String("Exit"), Qt::CaseInsensitive) == 0) continue;
            walk.trigger(action, QStringLiteral("path viewer: ") + action->text().remove(u'&'));
        }
    walk.open(QStringLiteral("the path viewer"), [viewer] { return viewer; });
}

} // namespace programwalk
