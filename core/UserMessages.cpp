#include "core/UserMessages.h"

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

int ShowMessage(const QString& text, int style) {
    if (presenter()) return presenter()(text, style);
    if (responder()) return responder()(text, style);
    return MsgResult::Failed;
}

bool AgreesToDiscardChanges() {
    return ShowMessage(QStringLiteral("Discard the changes made in this window?"),
                       MsgStyle::YesNo | MsgStyle::Question) == MsgResult::Yes;
}
