#include "internet/frmPreferences.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/ProgramSettings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/WindowsFittedToScreen.h"
#include "internet/WebVersionCheck.h"
#include "platform/ProgramFolder.h"
#include "platform/UrlLogins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace internet {

namespace {

constexpr const char* kPageNames[OptionsPage::Count] = {
    "Proxy", "Web update", "SRTM", "Land cover", "Landsat", "OpenStreetMap",
    "Terraserver", "Toporama", "Virtual Earth", "Google Map", "Yahoo Map"};

constexpr const char* kModeCaptions[3] = {
    "Download from Internet if a file is not found on local path",
    "Download from Internet if a file is not found on local path and keep a local copy",
    "Use local files only"};

constexpr int kBrowseNewDialogStyle = 64;

// Map_Link.txt entry that must be set for a page to be offered; 0 for
// pages that are always offered.
int mapLinkEntryOf(int page) {
    switch (page) {
    case 8: return 2;    // Virtual Earth
    case 9: return 4;    // Google Map
    case 10: return 5;   // Yahoo Map
    default: return 0;
    }
}

QString pageText(int page) {
    const int entry = mapLinkEntryOf(page);
    if (entry > 0 && programSettings().imagery.MapLinkHosts[std::size_t(entry)].isEmpty()) return {};
    return QString::fromLatin1(kPageNames[page]);
}

QLineEdit* namedEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

frmPreferences::frmPreferences(QWidget* parent, const QString& mirrorFile) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Internet options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_filling = true;

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    buildProxyPage();
    buildWebUpdatePage();
    buildSourcePage();

    Command3 = new QPushButton(QStringLiteral("OK"), this);
    Command3->setDefault(true);
    Command5 = new QPushButton(QStringLiteral("Cancel"), this);
    connect(Command3, &QPushButton::clicked, this, &frmPreferences::onOk);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);

    auto* panels = new QVBoxLayout;
    panels->addWidget(ProxyFrame);
    panels->addWidget(WebUpdateFrame);
    panels->addWidget(SourceFrame);
    panels->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command3);
    buttons->addWidget(Command5);
    panels->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(List1);
    top->addLayout(panels, 1);
    List1->setFixedWidth(130);

    TranslateForm(this);

    m_mirrors = ReadMirrorList(mirrorFile.isEmpty() ? platform::ProgramFile(QStringLiteral("internet.dat")) : mirrorFile);
    m_options = CurrentInternetOptions();
    fillSiteBox(0, m_mirrors.srtm, m_options.srtmUrl);
    fillSiteBox(1, m_mirrors.land, m_options.landUrl);

    for (int page = 0; page < OptionsPage::Count; ++page) List1->addItem(pageText(page));
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) showPage(row);
    });

    Text7->setText(m_options.proxyHost);
    if (const std::optional<int> port = ProxyPortNumber(m_options.proxyPort)) HoldNumberBoxValue(Text8, *port);
    Text8->setText(m_options.proxyPort);
    Text3[0]->setText(m_options.srtmUrl);
    Text3[1]->setText(m_options.landUrl);
    Check3->setChecked(m_options.useProxy);
    ProxyUser->setText(m_options.proxyUser);
    ProxyPassword->setText(m_options.proxyPassword);
    Text7->setEnabled(m_options.useProxy);
    Text8->setEnabled(m_options.useProxy);
    ProxyUser->setEnabled(m_options.useProxy);
    ProxyPassword->setEnabled(m_options.useProxy);
    Check8->setChecked(m_options.passiveFtp);
    Check1->setChecked(m_options.directFtp);
    Check5->setChecked(m_options.checkSite1);
    Check6->setChecked(m_options.checkSite2);
    Check4->setChecked(m_options.checkAtStart);
    m_filling = false;

    const int page = std::clamp(InternetOptionsPage(), 0, OptionsPage::Count - 1);
    List1->setCurrentRow(page);
    showPage(page);
}

void frmPreferences::buildProxyPage() {
    ProxyFrame = new QGroupBox(QStringLiteral("Proxy settings"), this);
    auto* layout = new QVBoxLayout(ProxyFrame);
    Check3 = new QCheckBox(QStringLiteral("Use proxy"), ProxyFrame);
    layout->addWidget(Check3);
    auto* form = new QFormLayout;
    Text7 = namedEdit(ProxyFrame, "Text7");
    Text8 = namedEdit(ProxyFrame, "Text8");
    MarkTextBox(Text7);
    BindWholeNumberBox(Text8, 1, kMaxPort);   // the proxy port
    form->addRow(QStringLiteral("Proxy name"), Text7);
    form->addRow(QStringLiteral("Port"), Text8);
    // A proxy that asks for a login gets it here, kept apart from the name
    // so that neither ":" of "user:password@host:port" is taken for the port's.
    ProxyUser = namedEdit(ProxyFrame, "ProxyUser");
    ProxyPassword = namedEdit(ProxyFrame, "ProxyPassword");
    MarkTextBox(ProxyUser);
    MarkTextBox(ProxyPassword);
    ProxyPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User name"), ProxyUser);
    form->addRow(QStringLiteral("Password"), ProxyPassword);
    layout->addLayout(form);
    Check8 = new QCheckBox(QStringLiteral("Passive FTP"), ProxyFrame);
    Check1 = new QCheckBox(QStringLiteral("Direct FTP"), ProxyFrame);
    layout->addWidget(Check8);
    layout->addWidget(Check1);
    layout->addStretch();
    // A login pasted into the name box, or set there from the settings, goes
    // to the user and password boxes at once, and the password is never
    // shown there again. One typed sign by sign goes once the box is left:
    // taken at its first "@", a user name that is a mail address ("ana@ex.org")
    // would lose its first part to the user box.
    connect(Text7, &QLineEdit::textChanged, this, [this](const QString& text) {
        const bool typedOneSign = Text7->hasFocus() && text.size() <= m_proxyNameLength + 1;
        m_proxyNameLength = text.size();
        if (!typedOneSign) takeLoginFromProxyName(text);
    });
    connect(Text7, &QLineEdit::editingFinished, this, [this] { takeLoginFromProxyName(Text7->text()); });
    connect(Check3, &QCheckBox::toggled, this, [this](bool on) {
        Text7->setEnabled(on);
        Text8->setEnabled(on);
        ProxyUser->setEnabled(on);
        ProxyPassword->setEnabled(on);
    });
}

void frmPreferences::buildWebUpdatePage() {
    WebUpdateFrame = new QGroupBox(QStringLiteral("Web update"), this);
    auto* layout = new QVBoxLayout(WebUpdateFrame);
    const UpdateSites sites = GetUpdateSites();
    Check4 = new QCheckBox(QStringLiteral("Check every time when the program starts"), WebUpdateFrame);
    Check5 = new QCheckBox(QStringLiteral("Check at ") + sites.first, WebUpdateFrame);
    Check6 = new QCheckBox(QStringLiteral("Check at ") + sites.second, WebUpdateFrame);
    layout->addWidget(Check4);
    layout->addWidget(Check5);
    layout->addWidget(Check6);
    layout->addStretch();
}

void frmPreferences::buildSourcePage() {
    SourceFrame = new QGroupBox(this);
    auto* layout = new QVBoxLayout(SourceFrame);
    for (int mode = 0; mode < 3; ++mode) {
        Option1[std::size_t(mode)] = new QRadioButton(QString::fromLatin1(kModeCaptions[mode]), SourceFrame);
        layout->addWidget(Option1[std::size_t(mode)]);
        connect(Option1[std::size_t(mode)], &QRadioButton::clicked, this, [this, mode] {
            if (m_page >= OptionsPage::Srtm) m_options.mode[std::size_t(m_page)] = mode;
        });
    }
    layout->addWidget(new QLabel(QStringLiteral("Local files path"), SourceFrame));
    auto* pathRow = new QHBoxLayout;
    Text1 = namedEdit(SourceFrame, "Text1");
    MarkTextBox(Text1);
    Command1 = new QPushButton(QStringLiteral("Browse..."), SourceFrame);
    pathRow->addWidget(Text1, 1);
    pathRow->addWidget(Command1);
    layout->addLayout(pathRow);
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling && m_page >= OptionsPage::Srtm) m_options.folder[std::size_t(m_page)] = text;
    });
    connect(Command1, &QPushButton::clicked, this, &frmPreferences::browse);

    Frame3 = new QGroupBox(QStringLiteral("Internet ftp directory"), SourceFrame);
    auto* sites = new QVBoxLayout(Frame3);
    for (int i = 0; i < 2; ++i) {
        Combo1[std::size_t(i)] = new QComboBox(Frame3);
        Text3[std::size_t(i)] = new QLineEdit(Frame3);
        MarkTextBox(Text3[std::size_t(i)]);
        sites->addWidget(Combo1[std::size_t(i)]);
        sites->addWidget(Text3[std::size_t(i)]);
        connect(Combo1[std::size_t(i)], &QComboBox::activated, this, [this, i](int index) { chooseSite(i, index); });
        connect(Text3[std::size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            adviseOnAddress(text);
            if (m_filling) return;
            (i == 0 ? m_options.srtmUrl : m_options.landUrl) = text.trimmed();
        });
    }
    AddressAdvice = new QLabel(Frame3);
    AddressAdvice->setObjectName(QStringLiteral("AddressAdvice"));
    AddressAdvice->setWordWrap(true);
    AddressAdvice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddressAdvice->hide();
    sites->addWidget(AddressAdvice);
    layout->addWidget(Frame3);
    layout->addStretch();
}

void frmPreferences::fillSiteBox(int i, const std::vector<MirrorSite>& sites, const QString& url) {
    QComboBox* box = Combo1[std::size_t(i)];
    for (const MirrorSite& site : sites) box->addItem(site.name);
    box->addItem(QStringLiteral("Other"));
    int chosen = int(sites.size());
    for (std::size_t k = 0; k < sites.size(); ++k) {
        if (sites[k].url == url) {
            chosen = int(k);
            break;
        }
    }
    box->setCurrentIndex(chosen);
    Text3[std::size_t(i)]->setEnabled(chosen == int(sites.size()));
}

void frmPreferences::chooseSite(int i, int index) {
    const std::vector<MirrorSite>& sites = i == 0 ? m_mirrors.srtm : m_mirrors.land;
    QLineEdit* url = Text3[std::size_t(i)];
    if (index >= 0 && std::size_t(index) < sites.size()) {
        url->setText(sites[std::size_t(index)].url);
        url->setEnabled(false);
    } else {
        url->setEnabled(true);
    }
}

void frmPreferences::takeLoginFromProxyName(const QString& text) {
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    // A "://" in a password is no scheme: only a scheme's name before it is.
    const qsizetype loginFrom = ProxySchemeEnd(text);
    QString host = at < 0 ? text : text.left(loginFrom) + text.mid(at + 1);
    // A port typed after the host goes to its own box: "host:port", or
    // "[address]:port"; an IPv6 address without brackets keeps its colons.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    const qsizetype bracket = host.lastIndexOf(QLatin1Char(']'));
    const bool onePortColon = bracket >= 0 ? colon == bracket + 1 : host.indexOf(QLatin1Char(':'), loginFrom) == colon;
    if (colon > loginFrom && onePortColon) {
        const QString port = host.mid(colon + 1);
        if (!port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); })) {
            Text8->setText(port);
            host.truncate(colon);
        }
    }
    if (at >= 0) {
        const ProxyParts parts = SplitProxySetting(text.left(loginFrom) + text.mid(loginFrom, at - loginFrom) +
                                                   QLatin1String("@x"));
        ProxyUser->setText(parts.user);
        if (text.mid(loginFrom, at - loginFrom).contains(QLatin1Char(':'))) ProxyPassword->setText(parts.password);
    }
    if (host == text) return;
    const QSignalBlocker quiet(Text7);
    Text7->setText(host);
    m_proxyNameLength = host.size();
}

void frmPreferences::adviseOnAddress(const QString& address) {
    const platform::AddressDoubt doubt = platform::DoubtAbout(address);
    if (!doubt.doubtful) {
        if (AddressAdvice->isHidden()) return;
        AddressAdvice->clear();
        AddressAdvice->hide();
        fitToPage();
        return;
    }
    // Shown beside the box that holds the address in clear: the escaped
    // address is the user's to take.
    QString text = doubt.explanation();
    text[0] = text[0].toUpper();
    AddressAdvice->setText(text + QLatin1Char('.'));
    AddressAdvice->show();
    // The window grows to hold the whole advice: laid out at the height it
    // had without it, the escaped address the user is to take was cut off.
    fitToPage();
}

void frmPreferences::showPage(int page) {
    if (page < 0 || page >= OptionsPage::Count) return;
    m_page = page;
    InternetOptionsPage() = page;
    const QString caption = List1->item(page) ? List1->item(page)->text() : QString();
    // An empty item is a source without its Map_Link.txt entry: no panel.
    const std::pair<QWidget*, bool> panels[] = {
        {ProxyFrame, page == OptionsPage::Proxy},
        {WebUpdateFrame, page == OptionsPage::WebUpdate},
        {SourceFrame, page >= OptionsPage::Srtm && !caption.isEmpty()},
    };
    // The panel that goes is hidden before the one that comes is shown:
    // laid out together for a moment, the two made the window grow to hold
    // both.
    for (const auto& [panel, shown] : panels)
        if (!shown) panel->hide();
    if (page >= OptionsPage::Srtm) {
        m_filling = true;
        SourceFrame->setTitle(caption);
        Option1[std::size_t(std::clamp(m_options.mode[std::size_t(page)], 0, 2))]->setChecked(true);
        Text1->setText(m_options.folder[std::size_t(page)]);
        Text1->selectAll();
        m_filling = false;
    }
    Frame3->setVisible(page == OptionsPage::Srtm || page == OptionsPage::LandCover);
    for (int i = 0; i < 2; ++i) {
        Combo1[std::size_t(i)]->setVisible(page == i + OptionsPage::Srtm);
        Text3[std::size_t(i)]->setVisible(page == i + OptionsPage::Srtm);
        if (page == i + OptionsPage::Srtm) adviseOnAddress(Text3[std::size_t(i)]->text());
    }
    for (const auto& [panel, shown] : panels)
        if (shown) panel->show();
    fitToPage();
}

void frmPreferences::fitToPage() {
    // A shown window only ever grows to its layout's minimum: each page
    // switched to left it larger, never smaller. It takes the page's own
    // size instead, the one it opens with on that page. (Before the first
    // showing Qt sizes it so itself; a window whose content had to scroll
    // to fit a small screen keeps the size it was fitted to.)
    if (!isVisible() || ContentScrolls(this)) return;
    // The panels' layouts settle first, the innermost first, each passing
    // its new size up, so that the window's own layout asks the page's
    // size now rather than once the queued layout work has run.
    std::vector<std::pair<int, QLayout*>> inner;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->layout()) continue;
        int depth = 0;
        for (const QWidget* up = w; up && up != this; up = up->parentWidget()) ++depth;
        inner.emplace_back(depth, w->layout());
    }
    std::stable_sort(inner.begin(), inner.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : inner) entry.second->activate();
    if (QLayout* top = layout()) top->activate();
    adjustSize();
}

void frmPreferences::browse() {
    const QString folder = BrowseForFolder(
        this, QStringLiteral("Enter the path toward directory ") + SourceFrame->title(), kBrowseNewDialogStyle,
        Text1->text());
    if (!folder.isEmpty()) Text1->setText(folder);
}

InternetOptions frmPreferences::readChecks() const {
    InternetOptions o = m_options;
    o.useProxy = Check3->isChecked();
    o.proxyHost = Text7->text();
    o.proxyUser = ProxyUser->text();
    o.proxyPassword = ProxyPassword->text();
    // The port the box holds: a refused text leaves the one before it.
    const std::optional<double> port = NumberBoxValue(Text8);
    o.proxyPort = port ? QString::number(std::lround(*port)) : QString();
    o.passiveFtp = Check8->isChecked();
    o.directFtp = Check1->isChecked();
    o.checkAtStart = Check4->isChecked();
    o.checkSite1 = Check5->isChecked();
    o.checkSite2 = Check6->isChecked();
    return o;
}

void frmPreferences::onOk() {
    // A login still being typed in the proxy name box goes to its boxes
    // before anything is read.
    takeLoginFromProxyName(Text7->text());
    const InternetOptions chosen = readChecks();
    // The logins typed into the address and proxy boxes are the user's
    // secrets from now on, whatever is shown next.
    for (const QString& address : {chosen.srtmUrl, chosen.landUrl, chosen.proxyHost})
        platform::RegisterLoginsOf(address.trimmed());
    // A proxy of ":" would make every download fail: say what is missing.
    if (const QString problem = ProxyProblem(chosen); !problem.isEmpty()) {
        ShowMessage(problem, MsgStyle::Exclamation);
        List1->setCurrentRow(OptionsPage::Proxy);
        (chosen.proxyHost.trimmed().isEmpty() ? Text7 : Text8)->setFocus();
        return;
    }
    m_options = chosen;
    StoreInternetOptions(m_options);
    accept();
}

} // namespace internet
