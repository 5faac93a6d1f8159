#pragma once
// The input box that asks for the password of an encrypted zip entry.
#include <QString>

#include <optional>

namespace internet {

// "Please Enter The Password!", after a line saying that the last password
// was wrong when it was; nullopt when cancelled.
std::optional<QString> AskUnzipPassword(const QString& entryName, bool lastWasWrong);

// The text the input box shows.
QString UnzipPasswordPromptText(const QString& entryName, bool lastWasWrong);

} // namespace internet
