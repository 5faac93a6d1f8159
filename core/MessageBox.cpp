#include "core/MessageBox.h"

#include "core/Language.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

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

// The box's owner: the active window, unless that is a window on its way out.
QWidget* ownerWindow() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->property("vltClosing").toBool()) return nullptr;
    return active;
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

} // namespace

int ShowMessageBox(const QString& text, int style) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) closeSplash();
    if (const MessageResponder& r = CurrentMessageResponder()) return r(text, style);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MsgResult::Failed;

    // The box lives on the heap and is watched: its owner window may be
    // closed and deleted while the box waits for the user.
    QPointer<QMessageBox> box = new QMessageBox(iconOf(style), ProductTitle(), text,
                                                QMessageBox::NoButton, ownerWindow());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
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

void InstallMessageBox() { SetMessagePresenter(ShowMessageBox); }
