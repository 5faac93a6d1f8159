#pragma once
// The merge dialog (Edit > Merge pictures..., F7): fills the active
// north-up or calibrated picture from another picture, the land cover, a web
// map's tiles or raster maps on disk (ADRG / CADRG), with a merge mode, a
// contrast and a brightness. "Draw" closes the dialog and runs the chosen
// source. Sources whose routines the program does not have yet are shown
// greyed.
#include "imagery/MergeDialogRules.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class frmPic;

namespace imagery {

class frmMerge : public QDialog {
    Q_OBJECT
public:
    frmMerge(frmPic* target, QWidget* parent = nullptr);

    QButtonGroup* sourceGroup = nullptr;                     // Frame1: the 13 sources
    std::array<QRadioButton*, MergeSource::Count> sources{};
    QStackedWidget* Frame3 = nullptr;                        // one page per source
    QComboBox* Combo1 = nullptr;                             // the other pictures
    QButtonGroup* modeGroup = nullptr;                       // Copy, Add, Multiply, Bitwise
    QScrollBar* HScroll1 = nullptr;                          // contrast x 10
    QScrollBar* HScroll2 = nullptr;                          // brightness x 20
    QLabel* Label9 = nullptr;
    QLabel* Label13 = nullptr;
    QScrollBar* HScroll3 = nullptr;                          // Virtual Earth and Toporama V2 zoom
    QScrollBar* HScroll4 = nullptr;                          // GoogleMap zoom
    QScrollBar* HScroll5 = nullptr;                          // OpenStreetMap zoom
    QScrollBar* HScroll6 = nullptr;                          // YahooMap zoom
    QLineEdit* Text1 = nullptr;                              // MapPoint region code of "Other"
    QCheckBox* Check1 = nullptr;                             // draw the land-cover legend
    QButtonGroup* legendGroup = nullptr;                     // corners 1..4
    QLineEdit* Text6 = nullptr;                              // the ADRG / CADRG folder
    QPushButton* Command2 = nullptr;                         // "Browse..." for that folder
    QCheckBox* Check2 = nullptr;                             // "Compressed (CADRG)"
    std::vector<QRadioButton*> optionButtons;                // options of the sources, id 100 x source + option
    std::array<QRadioButton*, 6> Option1{};                  // Terraserver resolution "1m" .. "32m"
    QCheckBox* Check3 = nullptr;                             // Toporama "Index": sheet names on the picture

    int currentSource() const { return m_source; }
    // What Draw runs (the source's routine); tests may replace it.
    void draw();

private:
    void chooseSource(int source);
    void chooseOption(int id);
    void saveSettings();
    void addOptionPage(int source, const QString& title, const std::vector<std::pair<int, QString>>& options,
                       QScrollBar* zoom, const QString& licence);

    frmPic* m_target;
    std::vector<frmPic*> m_pictures;
    int m_source = 0;
    std::array<float, MergeSource::Count> m_contrast{};
    std::array<float, MergeSource::Count> m_brightness{};
};

// The option each source had when the dialog last closed, for this run.
std::array<std::int16_t, MergeSource::Count>& MergeOptions();

// F7 and the map properties' "Merge pictures": the dialog over the picture,
// when it is a north-up or calibrated picture.
void OpenMergeDialog(QWidget* owner, frmPic* target);

} // namespace imagery
