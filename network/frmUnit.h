#pragma once
// frmUnit ("Units properties"): the units of the network, edited one at a
// time and written at once into the network (no Cancel; "Undo unit" puts
// back the unit being edited as it was when it was selected). Also clears,
// styles, sorts, moves, imports and exports several units at once.
//
// Open it with ShowUnitsWindow, which redraws every unit on the maps when
// the window closes.
#include "network/UnitEdits.h"
#include "network/UnitPositionCheck.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmUnit : public QDialog {
    Q_OBJECT
public:
    explicit frmUnit(QWidget* parent = nullptr);

    // Fills the controls from CurrentUnit (change handlers stay quiet).
    void updatefields();
    // The example label and icon, and the unit's markers on the maps.
    void drawlabel();
    // 1 sort (without asking), 2 move the current unit down, 3 up; then
    // reloads the window.
    void ArrangeUnits(int mode);

    // The position clipboard (Copy, Ctrl+O; Paste, Ctrl+P).
    void CopyUnitPosition();
    void PasteUnitPosition();
    // Export of the selected units, through the save dialog.
    void ExportUnits();
    // The same without the dialog: the path chosen.
    void ExportUnitsTo(const QString& path);

    QListWidget* List1 = nullptr;
    QGroupBox* Frame3 = nullptr;   // name and elevation
    QGroupBox* Frame1 = nullptr;   // position
    QGroupBox* Frame2 = nullptr;   // style
    QGroupBox* Frame4 = nullptr;   // undo and order
    QLineEdit* Text1 = nullptr;    // name
    QLineEdit* Text2 = nullptr;    // elevation
    QPushButton* Command19 = nullptr;   // description
    QCheckBox* Check4 = nullptr;   // locked
    QPushButton* Command4 = nullptr;    // coordinate entry
    QPushButton* Command5 = nullptr;    // unit to cursor
    QPushButton* Command6 = nullptr;    // cursor to unit
    QPushButton* Command10 = nullptr;   // copy
    QPushButton* Command11 = nullptr;   // paste
    QLabel* Label1 = nullptr;      // grid reference
    QLabel* Label2 = nullptr;      // latitude and longitude
    QCheckBox* Check1 = nullptr;   // enabled
    QCheckBox* Check2 = nullptr;   // transparent
    QCheckBox* Check5 = nullptr;   // no label
    std::array<QRadioButton*, 3> Option1{};   // centre, right, left
    QPushButton* Command8 = nullptr;    // back colour
    QPushButton* Command9 = nullptr;    // fore colour
    QScrollBar* HScroll1 = nullptr;     // icon number
    QLabel* Label6 = nullptr;      // icon caption
    QPushButton* Command20 = nullptr;   // icon picker
    QWidget* Preview = nullptr;
    QLabel* Label4 = nullptr;      // example label
    QLabel* Image1 = nullptr;      // example icon
    QCheckBox* Check6 = nullptr;   // small font
    QCheckBox* Check3 = nullptr;   // only members of a visible net
    QPushButton* Command7 = nullptr;    // undo unit
    QPushButton* Command13 = nullptr;   // import
    QPushButton* Command15 = nullptr;   // sort
    QPushButton* Command17 = nullptr;   // move down
    QPushButton* Command18 = nullptr;   // move up
    QPushButton* Command12 = nullptr;   // clear
    QPushButton* Command14 = nullptr;   // export
    QPushButton* Command16 = nullptr;   // apply style
    QPushButton* Command2 = nullptr;    // OK

    // The unit whose state "Undo unit" restores.
    const network::UnitSnapshot& undoSnapshot() const { return m_snapshot; }
    bool changed() const { return m_changed; }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void reload();
    void onListSelection();
    void markChanged();
    void setLoading(bool on) { m_loading = on; }
    int selectedCount() const;
    std::vector<int> selectedUnits() const;
    network::UnitRecord& unit();
    void onNameEdited();
    void onElevationEdited();
    void onLockToggled(bool locked);
    void onFlagBox(QCheckBox* box, bool checked);
    void onAlignment(int index);
    void onIcon(int value);
    void onColour(bool back);
    void onSmallFont(bool small);
    void enterCoordinates();
    void placeAtCursor();
    // Moves the current unit through the hook when CheckUnitPosition takes
    // the position; else tells why (`source`: "typed", "pasted", ...) and
    // the unit stays.
    bool moveUnitTo(double lat_deg, double lon_deg, const QString& source = QStringLiteral("cursor's"));
    void refusePosition(const network::PositionFault& fault, const QString& source);
    void cursorToUnit();
    void undoUnit();
    void clearUnits();
    void applyStyle();
    void sortUnits();
    void importUnits();
    void editDescription();
    void pickIcon();
    void accepted();

    bool m_loading = false;
    bool m_changed = false;
    network::UnitSnapshot m_snapshot;
    QString m_styleCaption;
};

// Shows the units window modally over the owner on the current unit (or on
// `unit` when it is a unit of the table), then redraws every unit on the
// maps.
void ShowUnitsWindow(QWidget* owner, int unit = 0);
