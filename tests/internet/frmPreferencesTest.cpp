// The internet options dialog as a new user meets it, offscreen: the mirror
// list with quoted and malformed lines, pages of hidden sources, the size
// of each page at every opening and switch, Cancel against OK (the keys
// read back from the settings) and the incomplete proxy that OK refuses.
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "internet/DownloadEngine.h"
#include "internet/InternetOptions.h"
#include "internet/frmPreferences.h"
#include "platform/RegistryStore.h"
#include "tests/internet/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include <gtest/gtest.h>

namespace {

using internet::frmPreferences;
using internet::OptionsPage::Count;
namespace OptionsPage = internet::OptionsPage;

// Every key OK writes, in its order.
const QStringList kKeys = {"LandsatPath",     "LandsatSave",      "OpenStreetMapPath", "OpenStreetMapSave",
                           "TerraserverPath", "TerraserverSave",  "ToporamaPath",      "ToporamaSave",
                           "VirtualEarthPath", "VirtualEarthSave", "GoogleMapPath",    "GoogleMapSave",
                           "YahooMapPath",    "YahooMapSave",     "SRTMinternetPath",  "SRTMlocalPath",
                           "SRTMinternet",    "LCVinternetPath",  "LCVlocalPath",      "LCVinternet",
                           "WWWsite1",        "WWWsite2",         "WWWstart",          "Proxyname",
                           "ProxyFlag"};

const char* kMirrors =
    "srtm,Main site,  http://srtm.example/tiles/  \n"
    "\"land\",\"Covers, global\",\"http://land.example/\"\"q\"\"/\"\n"
    "srtm,No URL,\n"
    "SRTM,Upper case kind,http://upper.example/\n"
    "srtm,Too few fields\n"
    "garbage\n"
    "\n"
    "srtm,Second site,http://second.example/,extra,fields\n";

class InternetOptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_mirrors = m_dir.filePath("internet.dat");
        testsupport::WriteFile(m_mirrors, kMirrors);
        for (const QString& k : kKeys) WriteSetting(k, QString());
        programSettings() = ProgramSettings{};
        internet::InternetOptionsPage() = 0;
    }
    QStringList storedKeys() const {
        QStringList values;
        for (const QString& k : kKeys) values << k + "=" + ReadSetting(k, QString());
        return values;
    }

    QTemporaryDir m_dir;
    QString m_mirrors;
};

TEST_F(InternetOptionsDialog, MirrorListKeepsOnlyWellFormedSites) {
    const internet::MirrorLists lists = internet::ReadMirrorList(m_mirrors);
    ASSERT_EQ(lists.srtm.size(), 2u);
    EXPECT_EQ(lists.srtm[0].name, "Main site");
    EXPECT_EQ(lists.srtm[0].url, "http://srtm.example/tiles/");
    EXPECT_EQ(lists.srtm[1].url, "http://second.example/");
    ASSERT_EQ(lists.land.size(), 1u);
    EXPECT_EQ(lists.land[0].name, "Covers, global");
    EXPECT_EQ(lists.land[0].url, "http://land.example/\"q\"/");
    EXPECT_TRUE(internet::ReadMirrorList(m_dir.filePath("absent.dat")).srtm.empty());
}

TEST_F(InternetOptionsDialog, SitesComeFromTheMirrorListAndOtherTyping) {
    WriteSetting("SRTMinternetPath", "http://second.example/");
    frmPreferences dialog(nullptr, m_mirrors);
    QComboBox* srtm = dialog.Combo1[0];
    ASSERT_EQ(srtm->count(), 3);
    EXPECT_EQ(srtm->itemText(2), "Other");
    EXPECT_EQ(srtm->currentIndex(), 1);                // the stored URL's mirror
    EXPECT_FALSE(dialog.Text3[0]->isEnabled());
    EXPECT_EQ(dialog.Combo1[1]->currentText(), "Other");   // LCVinternetPath empty
    EXPECT_TRUE(dialog.Text3[1]->isEnabled());

    dialog.List1->setCurrentRow(internet::OptionsPage::Srtm);
    EXPECT_TRUE(dialog.Frame3->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Combo1[0]->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.Combo1[1]->isVisibleTo(&dialog));
    srtm->setCurrentIndex(0);
    emit srtm->activated(0);
    EXPECT_EQ(dialog.Text3[0]->text(), "http://srtm.example/tiles/");
    srtm->setCurrentIndex(2);
    emit srtm->activated(2);
    EXPECT_TRUE(dialog.Text3[0]->isEnabled());
    dialog.Text3[0]->setText("  http://typed.example/  ");
    dialog.onOk();
    EXPECT_EQ(ReadSetting("SRTMinternetPath", ""), "http://typed.example/");
}

TEST_F(InternetOptionsDialog, CancelStoresNothingOkStoresEveryKey) {
    {
        frmPreferences dialog(nullptr, m_mirrors);
        dialog.List1->setCurrentRow(internet::OptionsPage::FirstImagery + ImagerySource::OpenStreetMap);
        dialog.Option1[2]->click();
        dialog.Text1->setText("/tmp/osm");
        dialog.Check4->setChecked(true);
        dialog.reject();
    }
    // Every key as SetUp left it: empty.
    for (const QString& k : kKeys) EXPECT_EQ(ReadSetting(k, QString()), QString()) << k.toStdString();
    EXPECT_EQ(programSettings().imagery.saveMode[ImagerySource::OpenStreetMap], 0);

    frmPreferences dialog(nullptr, m_mirrors);
    // The page last chosen comes back.
    EXPECT_EQ(dialog.List1->currentRow(), internet::OptionsPage::FirstImagery + ImagerySource::OpenStreetMap);
    EXPECT_EQ(dialog.SourceFrame->title(), "OpenStreetMap");
    EXPECT_TRUE(dialog.Option1[0]->isChecked());
    dialog.Option1[2]->click();
    dialog.Text1->setText("/tmp/osm");
    dialog.List1->setCurrentRow(internet::OptionsPage::LandCover);
    EXPECT_TRUE(dialog.Option1[1]->isChecked());   // LCVinternet default 1
    dialog.Option1[0]->click();
    dialog.Check4->setChecked(true);
    dialog.Check5->setChecked(false);
    dialog.Check8->setChecked(false);   // passive off, direct stays on
    dialog.onOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const QStringList want = {"LandsatPath=",     "LandsatSave=0",      "OpenStreetMapPath=/tmp/osm",
                              "OpenStreetMapSave=2",     "TerraserverPath=", "TerraserverSave=0",
                              "ToporamaPath=",    "ToporamaSave=0",     "VirtualEarthPath=",
                              "VirtualEarthSave=0",      "GoogleMapPath=", "GoogleMapSave=0",
                              "YahooMapPath=",    "YahooMapSave=0",     "SRTMinternetPath=",
                              "SRTMlocalPath=",   "SRTMinternet=1",     "LCVinternetPath=",
                              "LCVlocalPath=",    "LCVinternet=0",      "WWWsite1=False",
                              "WWWsite2=True",           "WWWstart=True",      "Proxyname=",
                              "ProxyFlag=2"};
    EXPECT_EQ(storedKeys(), want);
    const ProgramSettings& p = programSettings();
    EXPECT_EQ(p.imagery.saveMode[ImagerySource::OpenStreetMap], 2);
    EXPECT_EQ(p.imagery.cachePath[ImagerySource::OpenStreetMap], "/tmp/osm");
    EXPECT_EQ(p.landCover.LCVinternet, 0);
    EXPECT_TRUE(p.imagery.WWWstart);
    EXPECT_FALSE(p.imagery.WWWsite1);
    EXPECT_EQ(p.imagery.ProxyFlag, 2);
}

TEST_F(InternetOptionsDialog, HiddenSourceShowsNoPanel) {
    programSettings().imagery.MapLinkHosts[2] = "virtualearth.example";
    frmPreferences dialog(nullptr, m_mirrors);
    EXPECT_EQ(dialog.List1->item(8)->text(), "Virtual Earth");
    EXPECT_TRUE(dialog.List1->item(9)->text().isEmpty());
    dialog.List1->setCurrentRow(9);
    EXPECT_FALSE(dialog.SourceFrame->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.ProxyFrame->isVisibleTo(&dialog));
    dialog.List1->setCurrentRow(8);
    EXPECT_TRUE(dialog.SourceFrame->isVisibleTo(&dialog));
    if (qEnvironmentVariableIsSet("VLT_SCREENSHOT_DIR")) {
        dialog.List1->setCurrentRow(internet::OptionsPage::Srtm);
        dialog.show();
        dialog.grab().save(qEnvironmentVariable("VLT_SCREENSHOT_DIR") + "/frmPreferences.png");
    }
}

// The dialog shown, its posted layout work done.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QString sizeText(const QSize& s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

// The size of the dialog opened (on the page it remembers) and shown.
QSize openedSize(const QString& mirrors, int switchTo = -1) {
    frmPreferences dialog(nullptr, mirrors);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    settle();
    const QSize size = dialog.size();
    if (switchTo >= 0) {
        dialog.List1->setCurrentRow(switchTo);
        settle();
    }
    dialog.reject();
    return size;
}

// Each page opens at a size of its own, the same at every opening, also
// when the page is the one a previous opening was left on; and a page
// switched to takes that same size, from whichever page. The window once
// grew with each switch (both panels laid out for a moment, and a window
// never shrinks by itself to its layout) and kept the growth.
TEST_F(InternetOptionsDialog, EachPageHasOneSizeAtEveryOpeningAndEverySwitch) {
    // Virtual Earth offered, Google and Yahoo not: pages with and without a panel.
    programSettings().imagery.MapLinkHosts[2] = "virtualearth.example";
    std::array<QSize, Count> own;
    for (int page = 0; page < Count; ++page) {
        internet::InternetOptionsPage() = page;
        own[std::size_t(page)] = openedSize(m_mirrors);
    }
    // The pages differ in size both ways, so a size kept from another page shows.
    EXPECT_LT(own[internet::OptionsPage::Proxy].width(), own[internet::OptionsPage::LandCover].width());
    EXPECT_GT(own[internet::OptionsPage::Proxy].height(), own[internet::OptionsPage::WebUpdate].height());

    // Opened again and again, each time on the page the last one was left on.
    internet::InternetOptionsPage() = internet::OptionsPage::Proxy;
    const int visits[] = {0, 0, 3, 3, 1, 0, 2, 10, 8, 4, 1, 1, 0};
    for (std::size_t k = 0; k + 1 < std::size(visits); ++k) {
        ASSERT_EQ(internet::InternetOptionsPage(), visits[k]);
        const QSize opened = openedSize(m_mirrors, visits[k + 1]);
        EXPECT_EQ(opened, own[std::size_t(visits[k])])
            << "opening " << k + 1 << " on page " << visits[k] << ": " << sizeText(opened).toStdString()
            << ", its own size is " << sizeText(own[std::size_t(visits[k])]).toStdString();
    }

    // One opening, every page switched to from every page.
    internet::InternetOptionsPage() = internet::OptionsPage::Proxy;
    frmPreferences dialog(nullptr, m_mirrors);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int to = 0; to < Count; ++to) {
        for (int from = 0; from < Count; ++from) {
            if (from == to) continue;
            dialog.List1->setCurrentRow(from);
            settle();
            dialog.List1->setCurrentRow(to);
            settle();
            EXPECT_EQ(dialog.size(), own[std::size_t(to)])
                << "page " << to << " after page " << from << ": " << sizeText(dialog.size()).toStdString()
                << ", its own size is " << sizeText(own[std::size_t(to)]).toStdString();
        }
    }
    dialog.reject();
}

struct ProxyCase {
    const char* name;
    const char* stored;     // Proxyname before the dialog opens
    bool useProxy;
    const char* host;
    const char* port;
    bool accepted;
    const char* kept;       // Proxyname after OK
};

class ProxyOnOk : public InternetOptionsDialog, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyOnOk, CompleteProxyOrNone) {
    const ProxyCase& c = GetParam();
    programSettings().imagery.Proxyname = c.stored;
    WriteSetting("Proxyname", c.stored);
    testsupport::MessageCapture messages;
    frmPreferences dialog(nullptr, m_mirrors);
    EXPECT_EQ(dialog.Check3->isChecked(), QString(c.stored).size() > 0);
    EXPECT_EQ(dialog.Text7->isEnabled(), dialog.Check3->isChecked());
    dialog.Check3->setChecked(c.useProxy);
    dialog.Text7->setText(c.host);
    dialog.Text8->setText(c.port);
    dialog.onOk();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(messages.messages().size(), c.accepted ? 0u : 1u);
    EXPECT_EQ(ReadSetting("Proxyname", ""), QString(c.kept));
    EXPECT_EQ(programSettings().imagery.Proxyname, QString(c.kept));
    if (!c.accepted) {
        EXPECT_EQ(dialog.List1->currentRow(), internet::OptionsPage::Proxy);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyOnOk,
    ::testing::Values(ProxyCase{"HostAndPort", "", true, " proxy.lan ", " 3128 ", true, "proxy.lan:3128"},
                      ProxyCase{"Unticked", "old:1", false, "ignored", "80", true, ""},
                      ProxyCase{"NoColonStored", "justahost", true, "", "", false, "justahost"},
                      ProxyCase{"EmptyHost", "", true, "  ", "8080", false, ""},
                      ProxyCase{"PortZero", "", true, "proxy.lan", "0", false, ""},
                      ProxyCase{"PortTooBig", "", true, "proxy.lan", "65536", false, ""},
                      ProxyCase{"PortWords", "", true, "proxy.lan", "http", false, ""},
                      ProxyCase{"LastPort", "", true, "proxy.lan", "65535", true, "proxy.lan:65535"},
                      // A refused port leaves the one the box held: "1.5x" was once saved.
                      ProxyCase{"RefusedPortKeepsTheOld", "proxy.lan:3128", true, "proxy.lan", "1.5x", true,
                                "proxy.lan:3128"},
                      ProxyCase{"FractionPortKeepsTheOld", "proxy.lan:3128", true, "proxy.lan", "80.5", true,
                                "proxy.lan:3128"},
                      ProxyCase{"HandEditedPortIsNone", "proxy.lan:80x", true, "proxy.lan", "", false,
                                "proxy.lan:80x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A proxy login goes through the window and back: shown in the user and
// password boxes (the password as dots), never in the name box, kept by
// OK as it was, and the port box filled. A login typed into the name box
// is taken as well.
struct LoginCase {
    const char* name;
    const char* stored;        // Proxyname before the dialog opens
    const char* typedHost;     // typed into the name box; nullptr: left as shown
    const char* typedLogin;    // "user password" typed into their boxes; nullptr: left as shown
    const char* host;          // the boxes after opening again
    const char* port;
    const char* user;
    const char* password;
    const char* kept;          // Proxyname after OK
};

class ProxyLogin : public InternetOptionsDialog, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(ProxyLogin, SurvivesTheWindowAndIsNeverShown) {
    const LoginCase& c = GetParam();
    programSettings().imagery.Proxyname = c.stored;
    WriteSetting("Proxyname", c.stored);
    {
        frmPreferences dialog(nullptr, m_mirrors);
        if (c.typedHost) {
            dialog.Check3->setChecked(true);
            dialog.Text7->setText(c.typedHost);
            dialog.Text8->setText(c.port);
        }
        if (c.typedLogin) {
            const QStringList login = QString(c.typedLogin).split(' ');
            dialog.ProxyUser->setText(login[0]);
            dialog.ProxyPassword->setText(login[1]);
        }
        dialog.onOk();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ReadSetting("Proxyname", ""), QString(c.kept));
    frmPreferences again(nullptr, m_mirrors);
    EXPECT_TRUE(again.Check3->isChecked());
    EXPECT_EQ(again.Text7->text(), QString(c.host));
    EXPECT_EQ(again.Text8->text(), QString(c.port));
    EXPECT_EQ(again.ProxyUser->text(), QString(c.user));
    EXPECT_EQ(again.ProxyPassword->text(), QString(c.password));
    EXPECT_EQ(again.ProxyPassword->echoMode(), QLineEdit::Password);
    again.onOk();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(ReadSetting("Proxyname", ""), QString(c.kept));
    // No other user of the machine reads the password in the settings file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    EXPECT_EQ(QFile::permissions(SettingsFilePath().isEmpty() ? platform::RegistryFilePath(ProductTitle())
                                                              : SettingsFilePath()) & others,
              QFileDevice::Permissions{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyLogin,
    ::testing::Values(
        LoginCase{"StoredLogin", "club:s3cret@127.0.0.1:18631", nullptr, nullptr, "127.0.0.1", "18631", "club", "s3cret",
                  "club:s3cret@127.0.0.1:18631"},
        LoginCase{"SchemeAndLogin", "http://user:pw@host:8080", nullptr, nullptr, "http://host", "8080", "user", "pw",
                  "http://user:pw@host:8080"},
        LoginCase{"TypedInTheNameBox", "", "club:s3cret@127.0.0.1", nullptr, "127.0.0.1", "18631", "club", "s3cret",
                  "club:s3cret@127.0.0.1:18631"},
        // Everything before the last "@" of the name box is the login, its
        // signs escaped in the setting.
        LoginCase{"SlashesTypedInTheNameBox", "", "bob:12/05/1990@127.0.0.1", nullptr, "127.0.0.1", "18631", "bob",
                  "12/05/1990", "bob:12%2F05%2F1990@127.0.0.1:18631"},
        LoginCase{"MailUserTypedInTheNameBox", "", "ana@example.org:p@ss#1@proxy.lan", nullptr, "proxy.lan", "3128",
                  "ana@example.org", "p@ss#1", "ana%40example.org:p%40ss%231@proxy.lan:3128"},
        // A setting edited by hand with the signs unescaped opens the same.
        LoginCase{"HandEditedSlashes", "bob:12/05/1990@127.0.0.1:18631", nullptr, nullptr, "127.0.0.1", "18631", "bob",
                  "12/05/1990", "bob:12%2F05%2F1990@127.0.0.1:18631"},
        LoginCase{"LoginBoxes", "", "proxy.lan", "club s3cret", "proxy.lan", "3128", "club", "s3cret",
                  "club:s3cret@proxy.lan:3128"},
        // Signs that would end the login early are escaped in the setting.
        LoginCase{"PasswordWithSigns", "", "http://proxy.lan", "ops a:b@c/d%e", "http://proxy.lan", "3128", "ops",
                  "a:b@c/d%e", "http://ops:a%3Ab%40c%2Fd%25e@proxy.lan:3128"}),
    [](const auto& info) { return std::string(info.param.name); });

// The login given in the window is the one the proxy receives, signs and all.
// Whatever the options store, with a password in an address or none, the
// settings file is its owner's alone: nothing about privacy is guessed.
TEST_F(InternetOptionsDialog, APasswordInAnyStoredAddressMakesTheSettingsPrivate) {
    const QString path = SettingsFilePath().isEmpty() ? platform::RegistryFilePath(ProductTitle()) : SettingsFilePath();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const struct {
        const char* name;
        const char* srtmUrl;
        const char* landUrl;
    } cases[] = {
        {"SRTM site with a login", "http://tiles:Top/Secret@127.0.0.1/srtm/", ""},
        {"land-cover site with a login", "", "ftp://cover:pw@ftp.example/land/"},
        {"SRTM site without a scheme", "bob:Top/Secret@host/srtm/", ""},
        {"sites without logins", "http://srtm.example/tiles/", "http://land.example/a@b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& k : kKeys) WriteSetting(k, QString());
        WriteSetting("GPStx", "33");   // the file exists, shared as a new file is
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | others));
        internet::InternetOptions o = internet::CurrentInternetOptions();
        o.srtmUrl = QString::fromUtf8(c.srtmUrl);
        o.landUrl = QString::fromUtf8(c.landUrl);
        internet::StoreInternetOptions(o);
        EXPECT_EQ(ReadSetting("SRTMinternetPath", ""), QString::fromUtf8(c.srtmUrl));
        EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions{});
    }
}

TEST_F(InternetOptionsDialog, TheWindowsLoginPassesTheProxy) {
    testsupport::ClearProxyEnvironment();
    QTemporaryDir served;
    testsupport::LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {served.path(), "--name", "P", "--proxy-login", "ops:a:b@c/d%e"}))
        << proxy.error().toStdString();
    {
        frmPreferences dialog(nullptr, m_mirrors);
        dialog.Check3->setChecked(true);
        dialog.Text7->setText("127.0.0.1");
        dialog.Text8->setText(QString::number(proxy.port()));
        dialog.ProxyUser->setText("ops");
        dialog.ProxyPassword->setText("a:b@c/d%e");
        dialog.onOk();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    const QString far = "http://tiles.example.invalid/t/1.txt";
    const QString to = m_dir.filePath("1.txt");
    ASSERT_EQ(DownloadFile(far, to, "label", false, true, false), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EndTask();
    CloseInternet();
    EXPECT_EQ(testsupport::ReadFile(to), QByteArray("proxy P ") + far.toLatin1());
}

// A login pasted into the proxy name box, its password holding "/": the
// name box keeps the host, the port goes to its box, the login to the user
// and password boxes, and no box shows the password as text, then or at the
// next opening. The proxy receives the login.
TEST_F(InternetOptionsDialog, ALoginInTheProxyNameBoxReachesTheProxyAndShowsOnlyAsDots) {
    testsupport::ClearProxyEnvironment();
    QTemporaryDir served;
    testsupport::LoopbackServer proxy;
    ASSERT_TRUE(proxy.start("http_test_server.py", {served.path(), "--name", "P", "--proxy-login", "bob:12/05/1990"}))
        << proxy.error().toStdString();
    const auto shownAsText = [](const frmPreferences& dialog) {
        QStringList texts;
        for (const QLineEdit* box : dialog.findChildren<QLineEdit*>())
            if (box->echoMode() == QLineEdit::Normal) texts << box->text();
        for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
        return texts.join('\n');
    };
    {
        frmPreferences dialog(nullptr, m_mirrors);
        dialog.Check3->setChecked(true);
        dialog.Text7->setText("bob:12/05/1990@127.0.0.1:" + QString::number(proxy.port()));
        EXPECT_EQ(dialog.Text7->text(), "127.0.0.1");
        EXPECT_EQ(dialog.Text8->text(), QString::number(proxy.port()));
        EXPECT_EQ(dialog.ProxyUser->text(), "bob");
        EXPECT_EQ(dialog.ProxyPassword->text(), "12/05/1990");
        EXPECT_EQ(dialog.ProxyPassword->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(shownAsText(dialog).contains("05/1990")) << shownAsText(dialog).toStdString();
        dialog.onOk();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    frmPreferences again(nullptr, m_mirrors);
    EXPECT_EQ(again.Text7->text(), "127.0.0.1");
    EXPECT_EQ(again.ProxyPassword->text(), "12/05/1990");
    EXPECT_FALSE(shownAsText(again).contains("05/1990")) << shownAsText(again).toStdString();
    const QString far = "http://tiles.example.invalid/t/1.txt";
    const QString to = m_dir.filePath("1.txt");
    ASSERT_EQ(DownloadFile(far, to, "label", false, true, false), DownloadResult::Done)
        << LastDownloadError().toStdString();
    EndTask();
    CloseInternet();
    EXPECT_EQ(testsupport::ReadFile(to), QByteArray("proxy P ") + far.toLatin1());
    WriteSetting("Proxyname", QString());
    programSettings().imagery.Proxyname.clear();
}

// A site address typed with a password's "/" unescaped is explained as it
// is typed: which server it names, and the address to write instead.
TEST_F(InternetOptionsDialog, ADoubtfulSiteAddressIsExplainedAsItIsTyped) {
    frmPreferences dialog(nullptr, m_mirrors);
    dialog.List1->setCurrentRow(OptionsPage::Srtm);
    dialog.Combo1[0]->setCurrentIndex(dialog.Combo1[0]->count() - 1);
    dialog.Text3[0]->setEnabled(true);
    dialog.Text3[0]->setText("http://bob:12/05/1990@maps.example.org/srtm/");
    EXPECT_FALSE(dialog.AddressAdvice->isHidden());
    EXPECT_TRUE(dialog.AddressAdvice->text().startsWith("The address names the server \"bob\" and takes the digits "
                                                        "after its \":\" for the port, not \"maps.example.org\""))
        << dialog.AddressAdvice->text().toStdString();
    EXPECT_TRUE(dialog.AddressAdvice->text().contains("http://bob:12%2F05%2F1990@maps.example.org/srtm/"));
    dialog.Text3[0]->setText("http://bob:12%2F05%2F1990@maps.example.org/srtm/");
    EXPECT_TRUE(dialog.AddressAdvice->isHidden());
    dialog.Text3[0]->setText("http://bob:Secret99@srv01:8080/v1@latest/srtm/");
    EXPECT_TRUE(dialog.AddressAdvice->isHidden());
}

// Typed sign by sign, a login in the proxy name box goes to its boxes once
// the box is left, read at its last "@": a user name that is a mail address
// stays whole, and a port typed after the host goes to the port box.
TEST_F(InternetOptionsDialog, ALoginTypedSignBySignInTheProxyNameBoxIsTakenWhole) {
    const struct {
        const char* typed;
        const char* name;
        const char* port;
        const char* user;
        const char* password;
    } cases[] = {
        {"ana@ex.org:pw@127.0.0.1", "127.0.0.1", "", "ana@ex.org", "pw"},
        {"ana@ex.org:p@ss:1@127.0.0.1:3128", "127.0.0.1", "3128", "ana@ex.org", "p@ss:1"},
        {"bob:12/05/1990@proxy.example.org:8080", "proxy.example.org", "8080", "bob", "12/05/1990"},
        {"127.0.0.1:3128", "127.0.0.1", "3128", "", ""},
        {"[::1]:3128", "[::1]", "3128", "", ""},
        // A "://" in a password is no scheme.
        {"bob:pa://ss@proxy.lan:3128", "proxy.lan", "3128", "bob", "pa://ss"},
        {"http://bob:pa://ss@proxy.lan:3128", "http://proxy.lan", "3128", "bob", "pa://ss"},
        {"::1", "::1", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmPreferences dialog(nullptr, m_mirrors);
        dialog.List1->setCurrentRow(OptionsPage::Proxy);
        dialog.Check3->setChecked(true);
        dialog.Text7->clear();
        dialog.Text8->clear();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.Text7->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Text7->hasFocus(); }));
        QTest::keyClicks(dialog.Text7, QString::fromUtf8(c.typed));
        // While typed, nothing is taken: the user name is not yet known.
        EXPECT_EQ(dialog.Text7->text(), QString::fromUtf8(c.typed));
        dialog.ProxyUser->setFocus();   // the box is left
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ProxyUser->hasFocus(); }));
        EXPECT_EQ(dialog.Text7->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(dialog.Text8->text(), QString::fromUtf8(c.port));
        EXPECT_EQ(dialog.ProxyUser->text(), QString::fromUtf8(c.user));
        EXPECT_EQ(dialog.ProxyPassword->text(), QString::fromUtf8(c.password));
        dialog.hide();
    }
}

// The advice on a doubtful address is shown whole in an open window, also
// when the window was opened on a sound address and grew no room for it.
TEST_F(InternetOptionsDialog, TheAdviceOnADoubtfulAddressFitsTheOpenWindow) {
    frmPreferences dialog(nullptr, m_mirrors);
    dialog.List1->setCurrentRow(OptionsPage::Srtm);
    dialog.Combo1[0]->setCurrentIndex(dialog.Combo1[0]->count() - 1);
    dialog.Text3[0]->setEnabled(true);
    dialog.Text3[0]->setText("http://127.0.0.1:8080/srtm/");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const QString address : {QStringLiteral("http://bob:12/05/1990@127.0.0.1:8080/srtm/"),
                                  QStringLiteral("http://bob:pw7@127.0.0.1:80a/srtm/")}) {
        SCOPED_TRACE(address.toStdString());
        dialog.Text3[0]->setText(address);
        QTest::qWait(0);
        QLabel* advice = dialog.AddressAdvice;
        ASSERT_FALSE(advice->isHidden());
        EXPECT_GE(advice->height(), advice->heightForWidth(advice->width()));
        const QRect inWindow(advice->mapTo(&dialog, QPoint(0, 0)), advice->size());
        EXPECT_TRUE(dialog.rect().contains(inWindow)) << inWindow.bottom() << " of " << dialog.height();
        const QRect inFrame(advice->mapTo(dialog.Frame3, QPoint(0, 0)), advice->size());
        EXPECT_TRUE(dialog.Frame3->rect().contains(inFrame));
    }
}

TEST(ProxyFlagBits, EachBoxSetsOrClearsItsBit) {
    struct Row { int old; bool passive, direct; int want; };
    for (const Row& r : {Row{3, true, true, 3}, Row{3, false, true, 2}, Row{3, true, false, 1}, Row{3, false, false, 0},
                         Row{0, true, true, 3}, Row{0x183, false, true, 2}, Row{0x183, true, true, 0x183},
                         Row{4, true, false, 5}}) {
        EXPECT_EQ(internet::ProxyFlagFor(r.old, r.passive, r.direct), r.want) << r.old << r.passive << r.direct;
    }
}

// A password holding "://" is taken whole, with or without a scheme, and
// stored escaped so that the proxy takes it as typed.
TEST(ProxySetting, APasswordHoldingASchemeMarkStaysWhole) {
    for (const char* text : {"bob:pa://ss@proxy.lan:3128", "http://bob:pa://ss@proxy.lan:3128"}) {
        SCOPED_TRACE(text);
        const internet::ProxyParts parts = internet::SplitProxySetting(QString::fromUtf8(text));
        EXPECT_EQ(parts.user, "bob");
        EXPECT_EQ(parts.password, "pa://ss");
        EXPECT_EQ(parts.host, "proxy.lan");
        EXPECT_EQ(parts.port, "3128");
        const QString stored = internet::ProxySettingText(parts);
        EXPECT_TRUE(stored.endsWith("bob:pa%3A%2F%2Fss@proxy.lan:3128")) << stored.toStdString();
        EXPECT_EQ(internet::SplitProxySetting(stored).password, "pa://ss");
    }
    EXPECT_EQ(internet::SplitProxySetting("http://proxy.lan:3128").scheme, "http://");
    EXPECT_EQ(internet::SplitProxySetting("socks5h://proxy.lan:1080").scheme, "socks5h://");
}

} // namespace
