#pragma once
// "Draw range rings": unit of measure, range step, maximum range, centre
// (cursor or units of the network), colour and what to draw. Draw stores the
// choices (Circle* and ContourCol), the unit ticks and CurrentUnit, closes
// and draws the rings on the picture it was opened for.
#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class frmPic;

namespace overlays {

// Step options: 1 "1", 2 "10", 3 "100", 4 "Other".
inline constexpr int kOtherRingStep = 4;

class frmCircle : public QDialog {
    Q_OBJECT
public:
    explicit frmCircle(QWidget* parent = nullptr, frmPic* target = nullptr);

    // What Draw runs after the dialog has closed: DrawRings on the target
    // picture unless a test sets another.
    std::function<void(int unitIndex, float step, int options, std::int32_t colour, float maximum)> runDraw;

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 6> Option1{};   // 1..5
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 5> Option2{};   // 1..4
    QLineEdit* Text1 = nullptr;               // step for "Other"
    QLabel* Label1 = nullptr;                 // "Maximum range"
    QLineEdit* Text2 = nullptr;               // maximum range
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 3> Option3{};   // 1 cursor, 2 unit
    QListWidget* List1 = nullptr;
    QCheckBox* Check3 = nullptr;              // " Rings"
    QCheckBox* Check4 = nullptr;              // " Radials"
    QCheckBox* Check1 = nullptr;              // "Show labels"
    QCheckBox* Check2 = nullptr;              // "Transparent"
    QFrame* Shape1 = nullptr;
    QPushButton* Command3 = nullptr;          // "Color"
    QPushButton* Command1 = nullptr;          // "Draw"
    QPushButton* Command2 = nullptr;          // "Cancel"

    std::int32_t swatchColour() const { return m_colour; }
    // The swatch shows the cursor colour (ContourCol) or the current unit's back colour.
    void UpdateColor();
    void draw();
    void chooseColour();

private:
    void setSwatchColour(std::int32_t colour);
    void stepClicked();
    void centreClicked();
    int checkedIndex(const QRadioButton* const* options, int first, int last) const;

    QPointer<frmPic> m_target;
    std::int32_t m_colour = 0;
};

// The refusals of a step or maximum that is not a number above 0.
QString RingStepRefusal(const QString& typed = {});
QString RingMaximumRefusal(const QString& typed = {});

// Edit > Draw rings...: the dialog, modal, over the main window.
void OpenRingDialog(QWidget* owner, frmPic* activePicture);

} // namespace overlays
