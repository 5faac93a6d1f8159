/*
 * Keeps the image library's latest message in one static string: the callback overwrites it,
 * ListenToImageLibrary empties it before a call, WithImageLibraryReason appends it afterwards.
 */
#include "vltdecode/ImageLibraryCalls.h"

namespace pictures {

namespace {

QString& lastLibraryMessage() {
    static QString message;
    return message;
}

void takeLibraryMessage(FREE_IMAGE_FORMAT, const char* text) {
    lastLibraryMessage() = QString::fromLocal8Bit(text);
}

} // namespace

void ListenToImageLibrary() {
    // The static's initialiser registers the callback on the first call only.
    static const bool once = [] {
        FreeImage_SetOutputMessage(takeLibraryMessage);
        return true;
    }();
    (void)once;
    // Cleared on every call, or an earlier failure's message would be given as the reason for a
    // later one.
    lastLibraryMessage().clear();
}

QString WithImageLibraryReason(const QString& text) {
    const QString reason = lastLibraryMessage();
    return reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + QLatin1Char(')');
}

} // namespace pictures
