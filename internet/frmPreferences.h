#pragma once
// "Internet options" (Options > Internet): the proxy and FTP mode, the web
// update check and, per download source, the download mode and the local
// folder. The dialog edits a copy; only OK stores it.
#include "internet/InternetOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace internet {

class frmPreferences : public QDialog {
    Q_OBJECT
public:
    // `mirrorFile` is internet.dat; "" takes the one of the program folder.
    explicit frmPreferences(QWidget* parent = nullptr, const QString& mirrorFile = QString());

    // The working copy, for the tests.
    const InternetOptions& options() const { return m_options; }

    // OK: refuses an incomplete proxy with a message and stays open.
    void onOk();

    QListWidget* List1 = nullptr;
    QGroupBox* ProxyFrame = nullptr;       // "Proxy settings"
    QGroupBox* WebUpdateFrame = nullptr;   // "Web update"
    QGroupBox* SourceFrame = nullptr;      // the page's source
    QCheckBox* Check3 = nullptr;           // Use proxy
    QLineEdit* Text7 = nullptr;            // proxy name
    QLineEdit* Text8 = nullptr;            // port
    QLineEdit* ProxyUser = nullptr;        // the proxy's login
    QLineEdit* ProxyPassword = nullptr;    // shown as dots, never as text
    QCheckBox* Check8 = nullptr;           // passive FTP
    QCheckBox* Check1 = nullptr;           // direct FTP
    QCheckBox* Check4 = nullptr;           // check at start
    QCheckBox* Check5 = nullptr;           // first update site
    QCheckBox* Check6 = nullptr;           // second update site
    std::array<QRadioButton*, 3> Option1{};
    QLineEdit* Text1 = nullptr;            // local files path
    QPushButton* Command1 = nullptr;       // Browse...
    QGroupBox* Frame3 = nullptr;           // "Internet ftp directory"
    std::array<QComboBox*, 2> Combo1{};    // SRTM sites, land-cover sites
    std::array<QLineEdit*, 2> Text3{};     // their URLs
    QLabel* AddressAdvice = nullptr;       // what a doubtful site address names, and how to write it
    QPushButton* Command3 = nullptr;       // OK
    QPushButton* Command5 = nullptr;       // Cancel

    void showPage(int page);

private:
    void fitToPage();
    void buildProxyPage();
    void buildWebUpdatePage();
    void buildSourcePage();
    void fillSiteBox(int i, const std::vector<MirrorSite>& sites, const QString& url);
    void chooseSite(int i, int index);
    void browse();
    void takeLoginFromProxyName(const QString& text);
    void adviseOnAddress(const QString& address);
    InternetOptions readChecks() const;

    InternetOptions m_options;
    MirrorLists m_mirrors;
    int m_page = 0;
    bool m_filling = false;   // controls being set from the copy: no edits
    qsizetype m_proxyNameLength = 0;   // the proxy name box's length before its last change
};

} // namespace internet
