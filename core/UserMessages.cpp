#include "core/UserMessages.h"

#include "platform/NativeNames.h"
#include "platform/UrlLogins.h"

#include <utility>

namespace {

MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

MessagePresenter& presenter() {
    static MessagePresenter p;
    return p;
}

} // namespace

void SetMessageResponder(MessageResponder r) { responder() = std::move(r); }

const MessageResponder& CurrentMessageResponder() { return responder(); }

void SetMessagePresenter(MessagePresenter p) { presenter() = std::move(p); }

int ShowMessage(const QString& givenText, int style) {
    // A file reached through a run's alias folder is named by its own path:
    // the alias folder means nothing to the user and is gone after the run.
    // An address's login is the user's secret, whoever built the message;
    // an address the program offers the user to take stays whole.
    const QString text = platform::WithoutLoginsKeepingAddressesToTake(platform::WithUserPaths(givenText));
    if (presenter()) return presenter()(text, style);
    if (responder()) return responder()(text, style);
    return MsgResult::Failed;
}

bool AgreesToDiscardChanges() {
    // Yes throws work away: Enter keeps it.
    return ShowMessage(QStringLiteral("Discard the changes made in this window?"),
                       MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2) == MsgResult::Yes;
}
