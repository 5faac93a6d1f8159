#include "internet/UnzipPasswordPrompt.h"

#include "core/Language.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace internet {

QString UnzipPasswordPromptText(const QString& entryName, bool lastWasWrong) {
    const QString ask = QStringLiteral("Please Enter The Password!");
    if (!lastWasWrong) return ask;
    return QStringLiteral("The password given for %1 is wrong.\n").arg(entryName) + ask;
}

std::optional<QString> AskUnzipPassword(const QString& entryName, bool lastWasWrong) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), ProductTitle(),
                                                 UnzipPasswordPromptText(entryName, lastWasWrong),
                                                 QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return answer;
}

} // namespace internet
