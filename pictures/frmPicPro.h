#pragma once
// frmPicPro: how the elevation map is rendered into a 2D map picture (draw
// mode, elevation range, contrast, brightness, light azimuth, contour lines,
// cities and object files), with the map's statistics and whether the
// elevation data in memory fits the picture. "Draw" applies the values and
// asks the caller to redraw (TaskCode 1); "Cancel" applies nothing.
#include <QDialog>
#include <QPointer>

#include <array>

#include "terrain/MapRecords.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmPic;

namespace pictures {

// What the dialog needs from the terrain views. Unset: "Stereo" and
// "3D picture" stay greyed.
struct PicProHooks {
    std::function<void()> drawStereoPicture;
    std::function<void()> show3DPictureDialog;
};
PicProHooks& picProHooks();

class frmPicPro : public QDialog {
    Q_OBJECT
public:
    // `target`: the main window's active window (a picture window or not).
    frmPicPro(QWidget* target, QWidget* owner);
    void updatefields();

    std::array<QRadioButton*, 6> Option1{};
    QLineEdit* Text1 = nullptr;   // bottom elevation
    QLineEdit* Text2 = nullptr;   // top elevation
    QLineEdit* Text3 = nullptr;   // contrast
    QLineEdit* Text4 = nullptr;   // brightness
    QLineEdit* Text5 = nullptr;   // light azimuth
    QLineEdit* Text7 = nullptr;   // object folder
    QLineEdit* Text8 = nullptr;   // other contour interval
    QPushButton* Command7 = nullptr;   // Colors...
    std::array<QCheckBox*, 4> Check1{};
    QCheckBox* Check3 = nullptr;  // Show cities
    QCheckBox* Check5 = nullptr;  // Transparent
    QCheckBox* Check6 = nullptr;  // Draw objects
    QPushButton* Command4 = nullptr;   // Font
    QPushButton* Command10 = nullptr;  // Browse...
    QPushButton* Command2 = nullptr;   // Draw
    QPushButton* Command5 = nullptr;   // Cancel
    QPushButton* Command3 = nullptr;   // 3D picture
    QPushButton* Command6 = nullptr;   // Stereo
    QLabel* Label1 = nullptr;          // statistics

    // The edit copy.
    terrain::PendingMapHeader pending{};

    void draw();
    void stereo();
    // The user closed the dialog with Draw: the map is drawn now.
    bool drawAsked() const { return m_drawAsked; }

private:
    void chooseMode(int mode);
    void applyCommon();
    void enableFontAndTransparent();
    QPointer<QWidget> m_target;
    bool m_drawAsked = false;
};

// File > Picture properties and File > New picture: the dialog, modal. True
// when the caller should draw the map (TaskCode 1).
bool ShowPictureProperties(QWidget* activeWindow, QWidget* owner, bool newPicture);

} // namespace pictures
