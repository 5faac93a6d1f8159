/*
 * Shows the description of the network's current unit in a plain text editor and writes the edited
 * text back on OK. The constructor builds the controls, then fills them from the shared network
 * state; the OK handler looks up CurrentUnit in that state again, so it must not change while the
 * dialog is open. Text passes through toEditor on its way in and fromEditor on its way out.
 */
#include "network/frmUnitTag.h"

#include "core/FormTranslation.h"
#include "network/NetworkModel.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace network;

namespace {

// The editor shows line breaks as its own; the unit keeps CR LF.
QString toEditor(const QString& description) {
    QString text = description;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
QString fromEditor(const QString& text) {
    QString description = text;
    // Each LF gains a CR, so the text must come with bare LF, as toPlainText gives it: "a", LF,
    // "b" is stored as four characters.
    description.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return description;
}

} // namespace

frmUnitTag::frmUnitTag(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUnitTag"));
    setWindowTitle(QStringLiteral("Detailed description of "));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Enter belongs to the text: neither button is the default.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);
    resize(420, 260);
    TranslateForm(this);

    const NetworkState& s = state();
    const int unit = s.CurrentUnit;
    if (s.units.contains(unit)) {
        // The name joins the title only after TranslateForm, which thus meets the fixed words
        // alone.
        setWindowTitle(windowTitle() + s.units[unit].name.trimmed());
        Text1->setPlainText(toEditor(s.unitExtras[unit].description));
        Text1->moveCursor(QTextCursor::End);
    }
    connect(Command1, &QPushButton::clicked, this, [this] {
        NetworkState& st = state();
        // A unit that does not exist gets no entry; the dialog still closes as accepted.
        if (st.units.contains(st.CurrentUnit)) st.unitExtras[st.CurrentUnit].description = fromEditor(Text1->toPlainText());
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}
