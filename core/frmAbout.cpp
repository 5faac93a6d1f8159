#include "core/frmAbout.h"

#include "core/CodePage.h"
#include "core/FormTranslation.h"
#include "core/ReadableText.h"
#include "core/frmSplash.h"
#include "core/Language.h"
#include "core/ScreenUnits.h"
#include "core/Settings.h"
#include "platform/OutsideText.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth_twips = 5790;
constexpr int kHeight_twips = 4020;
constexpr int kDescriptionHeight_twips = 1395;

frmAbout::LinkOpener& linkOpener() {
    static frmAbout::LinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// A link's text in bold and underlined, in `colour` where it reads on the
// window's background (else the nearest shade that does).
void setLinkColour(QLabel* label, Qt::GlobalColor colour) {
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    ShowTextInColour(label, QColor(colour));
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QString HomePageAddress() { return QStringLiteral("https://velatra.example/en/"); }

QString SecondSiteAddress() { return QStringLiteral("https://radio.velatra.example/en/"); }

QString AboutVersionText() {
    // The program runs on Linux, natively or under Wine alike.
    QString text = VersionLine() + QLatin1Char('\n') + QStringLiteral("Linux OS");
    if (languageState().UnicodeMode) text += QStringLiteral(" (Unicode)");
    // The code page this session writes and reads 8-bit text in (the
    // settings file, files from outside): the one of the regional settings,
    // 1250 under Polish ones, not the 1252 of the interface texts. The same
    // stand-in decided UnicodeMode above, so the two never disagree.
    return text + QStringLiteral(" Session codepage=") + QString::number(SessionAnsiCodePage());
}

QString AboutDescriptionText(const QString& appId) {
    return ProductTagLine() + QLatin1Char('\n') + QStringLiteral(" Id=") + appId;
}

void frmAbout::SetLinkOpener(LinkOpener opener) {
    linkOpener() = opener ? std::move(opener)
                          : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(EditionText("About", "0049006E0066006F0072006D0061007A0069006F006E0069002000730075"));
    setFixedSize(TwipsToPixelsX(kWidth_twips, this), TwipsToPixelsY(kHeight_twips, this));

    lblTitle = makeLabel(this, "lblTitle");
    lblVersion = makeLabel(this, "lblVersion");
    for (QLabel* bold : {lblTitle, lblVersion}) {
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
    }
    lblDescription = makeLabel(this, "lblDescription");
    lblDescription->setWordWrap(true);
    lblDescription->setFixedHeight(TwipsToPixelsY(kDescriptionHeight_twips, this));
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = makeLabel(this, "Label1");
    Label2 = makeLabel(this, "Label2");
    for (QLabel* link : {Label1, Label2}) {
        setLinkColour(link, Qt::blue);
        link->setCursor(Qt::UpArrowCursor);
        link->installEventFilter(this);
    }
    cmdOK = new QPushButton(EditionText("OK", ""), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);   // Esc rejects: closes too

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);
    layout->addWidget(lblDescription);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    TranslateForm(this);
    if (owner) setWindowIcon(owner->window()->windowIcon());
    SetControlCaption(this, windowTitle() + QLatin1Char(' ') + ProductTitle());
    lblVersion->setText(AboutVersionText());
    lblTitle->setText(ProductTitle());
    lblDescription->setText(AboutDescriptionText(ReadSetting(QStringLiteral("AppId"), QString())));
    Label1->setText(HomePageAddress());
    Label2->setText(SecondSiteAddress());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == Label1 || label == Label2)) {
        if (event->type() == QEvent::MouseButtonPress) {
            setLinkColour(label, Qt::red);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (label->rect().contains(mouse->position().toPoint())) {
                followLink(label);
            } else {
                setLinkColour(label, Qt::blue);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::followLink(QLabel* label) {
    // The main window steps aside for the browser; a failure to start the
    // browser closes the box all the same.
    if (QWidget* owner = parentWidget()) owner->window()->showMinimized();
    if (linkOpener()) linkOpener()(QUrl(label->text()));
    accept();
}

void ShowAboutBox(QWidget* mainWindow) {
    frmAbout box(mainWindow);
    box.exec();
}
