#pragma once
// The message box behind ShowMessage: every question, warning and error of
// every part of the program is shown by it, so that all boxes carry the
// product title and never appear beside the splash window.
#include "core/UserMessages.h"

// Shows the box owned by the active window, titled ProductTitle, after
// closing the splash window when it is open. Returns the button's code. A
// responder set with SetMessageResponder answers instead of the box.
int ShowMessageBox(const QString& text, int style = MsgStyle::OkOnly);

// Makes ShowMessageBox the presenter of ShowMessage. Called once by the
// program's start-up (and by the test entry).
void InstallMessageBox();
