#pragma once
// The message box behind ShowMessage: every question, warning and error of
// every part of the program is shown by it, so that all boxes carry the
// product title and never appear beside the splash window.
#include "core/UserMessages.h"

// Shows the box owned by the active window, titled ProductTitle, after
// closing the splash window when it is open. Returns the button's code. A
// responder set with SetMessageResponder answers instead of the box.
int ShowMessageBox(const QString& text, int style = MsgStyle::OkOnly);

// How a message is laid out in the box. A text of kMessageRows rows or
// fewer (a long line counts as the rows it wraps to) is shown whole. A longer
// one shows its first lines, then "… and N more", with N the lines left out
// that are not empty (a reader's own "... and M more." line counting as its
// M), and what of them the details list: "lists them all", "lists K of
// them" when a reader counted some without listing them, or "counted, not
// listed"; a short closing paragraph (the question the buttons
// answer) stays after them; a line longer than kMessageLineChars is cut at a
// blank with "…". A run of more than
// kMessageWordChars characters without a blank (a path) gets zero-width
// breaks so that it wraps. Whenever the text shown is not the text itself,
// the whole text goes into `details`, the box's part that scrolls; else
// `details` is empty.
inline constexpr int kMessageRows = 15;
inline constexpr int kMessageRowChars = 90;     // characters a row of the box holds, about
inline constexpr int kMessageLineChars = 200;   // a path with no blank to wrap at stays one row wide
inline constexpr int kMessageTailLines = 3;
inline constexpr int kMessageWordChars = 60;    // longest run without a break the box is given
struct MessageLayout {
    QString shown;
    QString details;
};
MessageLayout LayOutMessage(const QString& text);

// Makes ShowMessageBox the presenter of ShowMessage. Called once by the
// program's start-up (and by the test entry).
void InstallMessageBox();
