#pragma once
// ShowMessage: the program's only way to tell the user something or ask a
// question. Every part of the program calls it; the window layer installs the
// box that really shows it (core/MessageBox.h), so that parts without windows
// (engines, readers, tests, batch runs) can ask without knowing how the
// answer is got.
#include <QString>

#include <functional>

// Message style word: buttons + icon + default button, added together.
namespace MsgStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
} // namespace MsgStyle

// Codes of the button pressed.
namespace MsgResult {
inline constexpr int Failed = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgResult

// Asks the installed presenter (the window layer's message box) and returns
// the button's code. Without a presenter a responder answers; with neither,
// nobody can be asked and the answer is MsgResult::Failed.
int ShowMessage(const QString& text, int style = MsgStyle::OkOnly);

// Asked before a window throws away the changes made in it (Esc, Cancel):
// true when the user answers Yes. A window where nothing changed asks
// nothing.
bool AgreesToDiscardChanges();

// Answers messages without showing them: tests, and runs without a user. The
// responder gets the text and style and returns a button code. An empty
// function restores the real box.
using MessageResponder = std::function<int(const QString& text, int style)>;
void SetMessageResponder(MessageResponder responder);
const MessageResponder& CurrentMessageResponder();

// The function that shows a message to the user; the window layer installs
// it once at start-up. It honours CurrentMessageResponder itself.
using MessagePresenter = std::function<int(const QString& text, int style)>;
void SetMessagePresenter(MessagePresenter presenter);
