#include "network/NameBox.h"

#include "network/NameText.h"

#include "core/TextBoxHelpers.h"

#include <algorithm>

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QToolTip>

namespace network {

QString NameCharactersTip(const QString& missing) {
    if (missing.isEmpty()) return {};
    return QStringLiteral("%1: a .net file cannot hold %2 (it would save \"?\"); a .csv set keeps %3")
        .arg(QuotedCharacters(missing), missing.size() > 1 ? QStringLiteral("these characters") : QStringLiteral("this character"),
             missing.size() > 1 ? QStringLiteral("them") : QStringLiteral("it"));
}

QString SettleNameBox(QLineEdit* box) {
    bool flattened = false;
    const QString name = OneLineName(box->text(), &flattened);
    QString tip;
    if (flattened) {
        const int cursor = box->cursorPosition();
        const bool blocked = box->blockSignals(true);
        box->setText(name);
        box->setCursorPosition(std::min<int>(cursor, int(name.size())));
        box->blockSignals(blocked);
        tip = QStringLiteral("A name is one line: its line breaks and TABs became spaces.");
    }
    const QString missing = CharactersOutsideCodePage(name);
    const QString charactersTip = NameCharactersTip(missing);
    if (!charactersTip.isEmpty()) tip = tip.isEmpty() ? charactersTip : tip + QLatin1Char('\n') + charactersTip;
    ShowRefusedText(box, !missing.isEmpty());
    if (box->toolTip() != tip) {
        box->setToolTip(tip);
        // Said once, where the user is looking, when it first applies.
        if (!tip.isEmpty() && box->isVisible()) QToolTip::showText(box->mapToGlobal(box->rect().bottomLeft()), tip, box);
    }
    return name;
}

} // namespace network
