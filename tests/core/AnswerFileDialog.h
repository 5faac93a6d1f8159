#pragma once
// Answers a file dialog as its user does, and runs an action that may show a
// window inside its own loop without waiting on that window for good.
//
// A test that answers a dialog from a timer's handler (a poller) runs the
// dialog's accept inside that handler; a window the accept shows (the
// dialog's own "already exists, replace it?") starts a loop of its own in
// which the same timer does not fire again, so nothing would answer it and
// the test would stand until ctest ends it. WithoutWaitingOnNested looks
// meanwhile with a timer of its own: a window still unanswered after the
// patience given fails the test, naming the window and its text, and is
// answered No (or closed).
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// The window as a failure names it: its class, caption and, for a
// question, its text.
inline QString DescribeWindow(const QWidget* w) {
    if (!w) return QStringLiteral("no window");
    QString text = QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->windowTitle());
    if (const auto* box = qobject_cast<const QMessageBox*>(w)) text += QStringLiteral(" asking \"%1\"").arg(box->text());
    return text;
}

// Ends the window as its user's No, Cancel or Esc would; failing that, by
// force.
inline void AnswerNo(QWidget* w) {
    const QPointer<QWidget> guard(w);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* no = box->escapeButton();
        if (!no) no = box->button(QMessageBox::No);
        if (!no) no = box->button(QMessageBox::Cancel);
        if (no) no->click();
    }
    if (guard && guard->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
            dialog->reject();
            if (dialog->isVisible()) dialog->done(QDialog::Rejected);
        } else {
            guard->close();
            if (guard && guard->isVisible()) guard->hide();
        }
    }
}

// Runs `action`; a modal window it shows that stays the active modal window
// for `patience_ms` (whoever expects it had that long to answer it) fails
// the test, named with `context`, and is answered No. The window active
// when the action began (the dialog being answered) is not looked at, nor
// those `answered_elsewhere` names (a walk's windows, which it handles
// itself). Returns how many windows failed so.
inline int WithoutWaitingOnNested(const std::function<void()>& action, const QString& context,
                                  int patience_ms = 5000,
                                  const std::function<bool(QWidget*)>& answered_elsewhere = {}) {
    int failed = 0;
    const QPointer<QWidget> outer(QApplication::activeModalWidget());
    QPointer<QWidget> seen;
    QElapsedTimer standing;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == outer || (answered_elsewhere && answered_elsewhere(modal))) {
            seen.clear();
            return;
        }
        if (modal != seen) {
            seen = modal;
            standing.start();
        }
        if (standing.elapsed() < patience_ms) return;
        ADD_FAILURE() << context.toStdString() << ": " << DescribeWindow(modal).toStdString()
                      << " came up inside it and nothing answered it";
        ++failed;
        seen.clear();
        AnswerNo(modal);
    });
    watch.start();
    action();
    return failed;
}

// Names `path` in the file dialog as its user does: the whole path typed
// into the name box, then Save (Open). The dialog must take the name: a
// dialog that would return another file fails the test naming what it would
// take, and is cancelled. A question it asks on accepting (the file exists)
// is given `patience_ms` to be answered by whoever expects one; by default
// nobody does, as a name chosen new needs none. Returns whether the dialog
// ended with the path.
inline bool AnswerFileDialog(QFileDialog* dialog, const QString& path, int patience_ms = 0) {
    const QString context = QStringLiteral("the file dialog \"%1\" answered with %2").arg(dialog->windowTitle(), path);
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!box) {
        ADD_FAILURE() << context.toStdString() << ": the dialog has no name box";
        AnswerNo(dialog);
        return false;
    }
    box->setText(QDir::toNativeSeparators(path));
    const QString wanted = QDir(dialog->directory()).absoluteFilePath(path);
    const QString taken = dialog->selectedFiles().value(0);
    if (QDir::cleanPath(taken) != QDir::cleanPath(wanted)) {
        ADD_FAILURE() << context.toStdString() << ": the dialog would take " << taken.toStdString()
                      << " (its name box shows " << box->text().toStdString() << ")";
        AnswerNo(dialog);
        return false;
    }
    const QPointer<QFileDialog> guard(dialog);
    const int questions =
        WithoutWaitingOnNested([dialog] { static_cast<QDialog*>(dialog)->accept(); }, context, patience_ms);
    if (guard && guard->isVisible()) {
        if (questions == 0) ADD_FAILURE() << context.toStdString() << ": the dialog stayed open";
        AnswerNo(guard);
        return false;
    }
    return guard && guard->result() == QDialog::Accepted;
}

} // namespace testsupport
