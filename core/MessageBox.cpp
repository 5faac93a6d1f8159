#include "core/MessageBox.h"

#include "core/LineNotes.h"

#include "core/ArgText.h"
#include "core/Language.h"
#include "core/LoopGate.h"
#include "core/TaskBarHint.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A message is never shown beside the splash window: the first one found is
// closed before the box appears.
// Returns the window that was closed (deleted later), or nullptr.
QWidget* closeSplash() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmSplash") && !w->property("vltClosing").toBool()) {
            w->setProperty("vltClosing", true);
            w->close();
            w->deleteLater();
            return w;
        }
    }
    return nullptr;
}

// A window a box can stand over: shown, not minimised, not on its way out.
bool CanOwnABox(const QWidget* w) {
    return w && w->isVisible() && !w->isMinimized() && !w->property("vltClosing").toBool();
}

// The windows that were active, the latest last. A box asked for while no
// window of the program is active (a file dialog just closed, before the
// window manager gives the focus back to the window under it) belongs to
// the window the user worked in.
class ActiveWindows : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) remember(w);
        }
        return false;
    }

    // The latest of them that can still own a box.
    QWidget* latest() const {
        for (auto it = m_windows.crbegin(); it != m_windows.crend(); ++it)
            if (CanOwnABox(*it)) return *it;
        return nullptr;
    }

private:
    static constexpr std::size_t kRemembered = 16;

    void remember(QWidget* w) {
        m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                       [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; }),
                        m_windows.end());
        if (m_windows.size() >= kRemembered) m_windows.erase(m_windows.begin());
        m_windows.emplace_back(w);
    }

    std::vector<QPointer<QWidget>> m_windows;
};

ActiveWindows* activeWindows = nullptr;

// The box's owner, so that it stands over its window and has no button of
// its own in the task bar: the active window; while none is (or the one Qt
// still names has just been hidden), the modal window standing, else the
// window that was active last, else the program's main window. None when
// the active window is on its way out.
QWidget* ownerWindow() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return active->property("vltClosing").toBool() ? nullptr : active;
    if (QWidget* modal = QApplication::activeModalWidget(); CanOwnABox(modal)) return modal;
    if (QWidget* last = activeWindows ? activeWindows->latest() : nullptr) return last;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (ShownInTaskBar(w) && CanOwnABox(w)) return w;
    return nullptr;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int code;
};

std::vector<ButtonSpec> buttonsOf(int style) {
    using B = QMessageBox;
    switch (style & 7) {
    case MsgStyle::OkCancel: return {{B::Ok, MsgResult::Ok}, {B::Cancel, MsgResult::Cancel}};
    case MsgStyle::AbortRetryIgnore:
        return {{B::Abort, MsgResult::Abort}, {B::Retry, MsgResult::Retry}, {B::Ignore, MsgResult::Ignore}};
    case MsgStyle::YesNoCancel:
        return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}, {B::Cancel, MsgResult::Cancel}};
    case MsgStyle::YesNo: return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}};
    case MsgStyle::RetryCancel: return {{B::Retry, MsgResult::Retry}, {B::Cancel, MsgResult::Cancel}};
    default: return {{B::Ok, MsgResult::Ok}};
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case MsgStyle::Critical: return QMessageBox::Critical;
    case MsgStyle::Question: return QMessageBox::Question;
    case MsgStyle::Exclamation: return QMessageBox::Warning;
    case MsgStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}


MessageLayout layOutLines(const QString& text);

// The text with a zero-width break after every kMessageWordChars characters
// of a run without a blank: the box wraps only at breaks, and a long path
// would otherwise make it wider than the screen.
QString breakableWords(const QString& text) {
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kMessageWordChars) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace

MessageLayout LayOutMessage(const QString& text) {
    MessageLayout layout = layOutLines(text);
    layout.shown = breakableWords(layout.shown);
    if (layout.details.isEmpty() && layout.shown != text) layout.details = text;
    if (!layout.details.isEmpty()) layout.details.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return layout;
}

namespace {

// The lines shown, cut to kMessageRows rows as LayOutMessage says.
MessageLayout layOutLines(const QString& text) {
    MessageLayout layout;
    layout.shown = text;
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The height a line takes in the box, in lines: a long one wraps.
    const auto rows = [](const QString& line) {
        return std::max<qsizetype>(1, (line.size() + kMessageRowChars - 1) / kMessageRowChars);
    };
    // A text that fits is shown whole, a long sentence too: it wraps at its
    // blanks (and a path at the breaks breakableWords gives it).
    qsizetype total = 0;
    for (const QString& line : lines) total += rows(line);
    if (total <= kMessageRows) return layout;
    bool longLine = false;
    for (const QString& line : lines) longLine = longLine || line.size() > kMessageLineChars;

    // The closing paragraph, when short, is kept whole: it is usually the
    // question the buttons answer ("Save anyway?").
    QStringList tail;
    const qsizetype lastBlank = lines.lastIndexOf(QString());
    if (lastBlank > 0 && lines.size() - lastBlank - 1 <= kMessageTailLines) {
        tail = lines.mid(lastBlank + 1);
        lines = lines.mid(0, lastBlank);
    }
    // A line cut short ends at a blank, so that no word is cut in two; a
    // path with no blank in its second half is cut where it must be.
    const auto cut = [](const QString& line) {
        if (line.size() <= kMessageLineChars) return line;
        qsizetype end = line.lastIndexOf(QLatin1Char(' '), kMessageLineChars - 1);
        if (end < kMessageLineChars / 2) end = kMessageLineChars - 1;
        return line.left(end).trimmed() + QChar(0x2026);
    };
    qsizetype budget = kMessageRows - 1 - (tail.isEmpty() ? 0 : 1);
    for (QString& line : tail) {
        line = cut(line);
        budget -= rows(line);
    }
    QStringList head;
    qsizetype at = 0;
    for (; at < lines.size(); ++at) {
        const QString line = cut(lines[at]);
        if (rows(line) > budget) break;
        budget -= rows(line);
        head << line;
    }
    // A list that a reader already cut ends in "... and N more.": those N
    // are left out too, so the face counts them rather than that one line.
    // The details hold only the lines of the text, so the face says how
    // many of those left out they list when a reader counted the rest.
    qint64 listed = 0;
    qint64 counted = 0;
    for (qsizetype i = at; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        if (const std::optional<qint64> n = MoreNotesCount(lines[i]))
            counted += *n;
        else
            ++listed;
    }
    const qint64 more = listed + counted;
    if (more > 0 && counted == 0)
        head << QStringLiteral("%1 and %2 more (Show Details... lists them all)")
            .arg(ArgText(QChar(0x2026)), ArgText(more));
    else if (more > 0 && listed > 0)
        head << QStringLiteral("%1 and %2 more (Show Details... lists %3 of them)")
            .arg(ArgText(QChar(0x2026)), ArgText(more), ArgText(listed));
    else if (more > 0)
        head << QStringLiteral("%1 and %2 more (counted, not listed)").arg(ArgText(QChar(0x2026)), ArgText(more));
    else if (at < lines.size() || longLine)
        head << QStringLiteral("(Show Details... shows the whole text)");
    if (!tail.isEmpty()) head << QString() << tail;
    layout.shown = head.join(QStringLiteral("\n"));
    layout.details = text;
    return layout;
}

} // namespace

int ShowMessageBox(const QString& text, int style) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) closeSplash();
    if (const MessageResponder& r = CurrentMessageResponder()) return r(text, style);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MsgResult::Failed;

    // The box lives on the heap and is watched: its owner window may be
    // closed and deleted while the box waits for the user.
    // A long list of notes would make a box taller than the screen with its
    // buttons off it: the box shows the first lines and how many more there
    // are, and its details part scrolls through the whole text.
    const MessageLayout layout = LayOutMessage(text);
    QWidget* owner = ownerWindow();
    // While the box waits, its owner is not closed under it (LoopGate.h).
    const OwnedLoop waiting(owner);
    QPointer<QMessageBox> box = new QMessageBox(iconOf(style), ProductTitle(), layout.shown,
                                                QMessageBox::NoButton, owner);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setTextFormat(Qt::PlainText);
    if (!layout.details.isEmpty()) box->setDetailedText(layout.details);
    const std::vector<ButtonSpec> buttons = buttonsOf(style);
    for (const ButtonSpec& b : buttons) box->addButton(b.button);
    const std::size_t defaultIndex = (style & MsgStyle::DefaultButton3) ? 2
                                     : (style & MsgStyle::DefaultButton2) ? 1 : 0;
    if (defaultIndex < buttons.size()) box->setDefaultButton(buttons[defaultIndex].button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    delete box.data();
    for (const ButtonSpec& b : buttons)
        if (b.button == pressed) return b.code;
    // Closed by Escape or the window frame: the Cancel (or single) answer.
    for (const ButtonSpec& b : buttons)
        if (b.code == MsgResult::Cancel) return b.code;
    return buttons.size() == 1 ? buttons.front().code : MsgResult::Failed;
}

void InstallMessageBox() {
    SetMessagePresenter(ShowMessageBox);
    if (!activeWindows && qApp) {
        activeWindows = new ActiveWindows(qApp);
        qApp->installEventFilter(activeWindows);
    }
}
