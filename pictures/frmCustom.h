#pragma once
// frmCustom ("User defined picture"): gives a picture window its
// geo-reference by hand, by its four corners or by the centre and the
// north-south size of a north-up rectangle, and offers to save it as the
// picture's calibration file. Modeless: the user may place the cursor on a
// picture meanwhile and take its position with "Cursor".
#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class frmPic;

namespace pictures {

class frmCustom : public QDialog {
    Q_OBJECT
public:
    // Loads from `target` (the main window's active picture).
    frmCustom(frmPic* target, QWidget* owner);
    // The open dialog, or nullptr.
    static frmCustom* current();

    void chooseMethod(int method);
    int method() const { return m_method; }
    // "Cursor" (i) and "OK".
    void takeCursor(int i);
    void modify(int i);
    // False when OK refused (the dialog stays open).
    bool accept_();

    std::array<QLineEdit*, 5> lat{};
    std::array<QLineEdit*, 5> lon{};
    QLineEdit* SizeKm = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QPushButton*, 2> Command7{};
    std::array<QGroupBox*, 2> Frame1{};
    QPushButton* Command8 = nullptr;   // OK
    QPushButton* Command4 = nullptr;   // Cancel

private:
    void load();
    void checkBoxes();
    QPointer<frmPic> m_target;
    int m_method = 0;
};

// File > Picture properties on a picture that is neither a map, a 3D view
// nor a path picture: the calibration dialog over `owner`, modeless.
frmCustom* ShowCalibrationDialog(frmPic* target, QWidget* owner);

} // namespace pictures
