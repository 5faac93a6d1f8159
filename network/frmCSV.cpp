#include "network/frmCSV.h"

#include "core/CaptionWidth.h"
#include "core/FormTranslation.h"
#include "core/Settings.h"
#include "network/TextNetworkFileIO.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kSeparatorKey = QStringLiteral("NetSaveType");
} // namespace

frmCSV::frmCSV(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCSV"));
    setWindowTitle(QStringLiteral("Save networks (CSV)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QFont big = font();
    big.setPointSizeF(13.5);
    auto* options = new QHBoxLayout;
    const char* captions[] = {",", ";"};
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QLatin1String(captions[i]), this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setFont(big);
        options->addWidget(Option1[i]);
    }
    Option1[0]->setChecked(true);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(buttons);

    TranslateForm(this);
    // The two buttons alone would leave the window too narrow for its caption.
    setFixedSize(std::max(sizeHint().width(), CaptionWidthNeeded(this)), sizeHint().height());
    // The close box saves with the separator stored last time.
    m_separator = ReadSetting(kSeparatorKey, QStringLiteral(","));
    if (m_separator == QLatin1String(";")) Option1[1]->setChecked(true);

    connect(Command1, &QPushButton::clicked, this, &frmCSV::onOk);
    connect(Command2, &QPushButton::clicked, this, &frmCSV::onCancel);
}

void frmCSV::onOk() {
    m_separator = Option1[0]->isChecked() ? QStringLiteral(",") : QStringLiteral(";");
    WriteSetting(kSeparatorKey, m_separator);
    accept();
}

void frmCSV::keyPressEvent(QKeyEvent* event) {
    // Escape cancels; only the close box keeps the stored separator.
    if (event->key() == Qt::Key_Escape) return onCancel();
    QDialog::keyPressEvent(event);
}

void frmCSV::onCancel() {
    m_separator.clear();
    reject();
}

namespace network {

QString AskTextSetSeparator(QWidget* parent) {
    frmCSV dialog(parent);
    dialog.exec();
    return dialog.chosenSeparator();
}

void ConnectTextNetworkWindows() {
    ConnectTextNetworkFiles([] { return AskTextSetSeparator(QApplication::activeWindow()); });
}

} // namespace network
