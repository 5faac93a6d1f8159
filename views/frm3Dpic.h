#pragma once
// frm3Dpic: the 3D picture properties dialog. Scroll bars for the angles,
// the distance, the relief exaggeration, the perspective effect, where the
// map centre lands and the networks elevation; boxes for the picture size; a
// preview that follows every change. It edits View3DParameters directly and
// puts the view back on Cancel. "Draw" closes it so that the caller draws.
#include "views/View3D.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class PictureBox;
class frmPic;

class frm3Dpic : public QDialog {
    Q_OBJECT
public:
    // edited: the 3D picture whose properties are shown; nullptr for a new one.
    explicit frm3Dpic(frmPic* edited, QWidget* owner = nullptr);

    PictureBox* Picture3 = nullptr;   // preview
    QScrollBar* VScroll2 = nullptr;   // phi
    QScrollBar* VScroll1 = nullptr;   // ofy
    QScrollBar* HScroll2 = nullptr;   // theta
    QScrollBar* HScroll1 = nullptr;   // ofx
    QScrollBar* HScroll3 = nullptr;   // disto
    QScrollBar* HScroll4 = nullptr;   // amplx
    QScrollBar* HScroll5 = nullptr;   // aper
    QScrollBar* HScroll6 = nullptr;   // networks elevation
    QLineEdit* Text1 = nullptr;       // picture width
    QLineEdit* Text2 = nullptr;       // picture height
    std::array<QLabel*, 6> Label1{};
    QPushButton* Command1 = nullptr;  // Draw
    QPushButton* Command2 = nullptr;  // Cancel
    QPushButton* Command3 = nullptr;  // Default
    QPushButton* Command4 = nullptr;  // Show nets

    // Brings the view into range, redraws the preview and sets every bar
    // from the view without their handlers acting.
    void updatectl();
    void Draw3DPreview();

    // "Draw" was chosen (a 2D map picture matches the map).
    bool drawChosen() const { return m_draw; }
    const views::ViewParameters& undoCopy() const { return m_undo; }

private:
    void barChanged(QScrollBar* bar, int value);
    void sizeBoxChanged(QLineEdit* box);
    void draw();
    void cancel();
    void defaults();
    void showNets();

    views::ViewParameters m_undo;
    bool m_busy = false;
    bool m_draw = false;
};

namespace views {

// Opens the dialog modal over the owner: for a new 3D picture (edited
// nullptr) or to redraw `edited`; "Draw" then draws (Draw3DPicture).
void Show3DPictureDialog(frmPic* edited, QWidget* owner);

} // namespace views
