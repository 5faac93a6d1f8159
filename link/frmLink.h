#pragma once
// The radio link window: one link between a transmitter unit and a receiver
// unit in a net they share. The upper picture shows the terrain profile with
// the Fresnel zones and the cursor read-out; below it, for each end, the
// unit, its radio system, its antenna height with the steps and Undo, the
// S-meter and the budget; in the middle the common nets and the net's
// frequency range. Every edit goes straight into the network tables and the
// link is computed and drawn again at once.
//
// The window is modeless over the main window and exists once; it takes its
// units and net from the link pair (radiolink::state().linkPair) when it
// loads, writes them back at every refresh, and keeps its place on the
// screen in the settings LinkLeft and LinkTop (twips).
//
// Handlers keep the names of the events they answer and can be called by
// name, so that other windows (and tests) drive the window as a user would.
#include "link/LinkRefusal.h"
#include "network/NetworkModel.h"
#include "pictures/PictureBox.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace radiolink {

struct ReadoutInput;

// What the window keeps from one opening to the next during a run.
struct LinkWindowState {
    std::int16_t CursorPoint = 0;   // profile point of the cursor, kept while an edit recomputes
    std::int16_t ActiveSide = 1;    // antenna height box stepped by Page Up and Page Down
    float ObserveAngle = 0;         // observation views (kept for them)
    std::int16_t LargeWindowCount = 0;
    std::int32_t UnitLabelClicks = 0;   // Ctrl+clicks on unit labels; every second one shows the window
};
LinkWindowState& linkWindowState();

// The lines a read-out cell's text takes in a cell `width_px` wide: the
// whole text when it fits, else broken at blanks (the blank at a break is
// not drawn) so that each line fits; a word wider than the cell stands
// alone on its line.
QStringList ReadoutCellLines(const QString& text, const QFontMetricsF& metrics, double width_px);

} // namespace radiolink

class frmLink : public QWidget {
    Q_OBJECT
public:
    // The open window, made and loaded (which computes the link pair's link)
    // when there is none; `owner` is the main window.
    static frmLink* instance(QWidget* owner);
    // The open window or nullptr.
    static frmLink* current();
    ~frmLink() override;

    // Views of the View menu (menu2): the profile, and how many there are.
    static constexpr int kProfileView = 1;
    static constexpr int kDetailsView = 3;
    static constexpr int kRangeView = 4;
    static constexpr int kDistributionView = 5;
    static constexpr int kViewCount = 6;     // entries that carry a check mark
    static constexpr int kLargeWindow = 7;
    static constexpr int kObserveMenu = 9;
    // Entries of the Observe submenu (menu21).
    static constexpr int kObserveAngles = 5;          // 1..5: fields of view in the picture
    static constexpr int kObserveLargeWindow = 6;
    static constexpr int kObserveStereo = 7;
    static constexpr int kObserveNormalFlight = 9;
    static constexpr int kObserveStereoFlight = 10;
    static constexpr int kObserveViewFlight = 11;
    static constexpr int kObserveOptions = 13;

    // The S-meter of one end: meter 0 the transmitter, 1 the receiver.
    void smeter(float reading, std::int16_t meter);

    // ---- Controls ----
    PictureBox* Picture1 = nullptr;              // profile
    PictureBox* Picture3 = nullptr;              // read-out box over the top of the profile
    // The lines of each read-out cell as the box last showed them, by row.
    std::vector<std::array<QStringList, 5>> readoutLines;
    OverlayLine Line1;                           // cursor line in Picture1
    PictureBox* Picture4 = nullptr;              // hidden scratch picture (copy)
    std::array<QComboBox*, 2> Combo1{};          // units
    std::array<PictureBox*, 2> Picture2{};       // S-meters
    std::array<QLabel*, 2> Label1{};             // S-meter readings
    std::array<QComboBox*, 2> Combo3{};          // systems
    std::array<QLineEdit*, 2> Text1{};           // antenna heights, m
    std::array<QPushButton*, 2> Command1{};      // Undo
    std::array<QPushButton*, 2> Command2{};      // antenna pattern viewer
    std::array<QPushButton*, 2> Command3{};      // "-" 0.5 m
    std::array<QPushButton*, 2> Command4{};      // "+" 0.5 m
    QGroupBox* Frame1 = nullptr;                 // "Net"
    QComboBox* Combo2 = nullptr;                 // common nets
    QGroupBox* Frame4 = nullptr;                 // "Frequency (MHz)"
    std::array<QLineEdit*, 2> Text2{};           // minimum and maximum frequency
    std::array<QGroupBox*, 2> sideFrames{};      // "Transmitter", "Receiver"
    // Value labels 0..17 and caption labels 100..106, 200..206.
    std::map<int, QLabel*> Label5;
    QMenuBar* menuBar = nullptr;
    std::array<QAction*, 5> menu{};              // 1 Edit, 2 View, 3 Swap, 4 Stop
    std::map<int, QAction*> menu1;               // 1 Copy, 3 Export to...
    // Views: 1 Profile, 3 Details, 4 Range, 5 Distribution, 7 Large window, 9 Observe.
    std::map<int, QAction*> menu2;
    // Observe: 1..5 fields of view, 6 Large window, 7 Stereo view, 9 and 10
    // flights, 11 View flight, 13 Options.
    std::map<int, QAction*> menu21;

    // ---- Event handlers ----
    void Combo1_Click(int i);                    // unit change
    void Combo2_Click();                         // net change
    void Combo3_Click(int i);                    // system change
    void Text1_Change(int i);                    // antenna height edit
    void Text2_Change(int i);                    // frequency edit
    void Command1_Click(int i);                  // Undo
    void Command3_Click(int i);                  // height - 0.5 m
    void Command4_Click(int i);                  // height + 0.5 m
    void menu_Click(int index);                  // top-level menus: 3 Swap, 4 Stop
    // Views: 1 Profile, 3 Details, 4 Range, 5 Distribution, 7 Large window,
    // between the steps every view shares; 9 (Observe) does nothing.
    void menu2_Click(int index);
    void menu21_Click(int index);                // Observe
    // An Observe entry whose terrain view is there (ObservationHooks.h).
    static bool observeEntryAvailable(int index);
    void menu1_Click(int index);                 // Edit: 1 Copy, 3 Export to...
    void Picture3_Click();                       // cursor to the worst clearance
    // The cursor read-out: x in profile points, written back as the point
    // chosen; button 1 left, 2 right; shift bits 1 Shift, 2 Ctrl, 4 Alt.
    void Picture1_MouseDown(std::int16_t button, std::int16_t shift, float& x, float y);
    // A key (pictures::VirtualKey code and ShiftState bits); true when used.
    bool KeyDown(int keyCode, int shift);
    // Enables the controls for side 0 or 1 (made the active end), -1 to
    // re-evaluate, -2 to disable everything.
    void UpdateLinkControls(int side);

    // Sets the unit list of end i to list index `index` and runs the unit
    // change, as another window setting the list does.
    void setUnitChoice(int i, int index);
    // The link shown was computed over the network and map as they are.
    bool showsCurrentNetwork() const;

    // ---- State (read by the other views and by tests) ----
    std::int16_t TxUnit = 0;
    std::int16_t RxUnit = 0;
    // The two units themselves (network::UnitId), whatever their places in
    // the table: a sort, a move or a renumbering moves TxUnit and RxUnit to
    // where these units went.
    network::UnitId TxId = 0;
    network::UnitId RxId = 0;
    std::vector<std::int16_t> NetChoices;
    network::NetUnitTable<float> UndoHeights;
    bool RefreshBusy = false;
    bool EditBusy = false;
    bool PatternsDrawn = false;
    // The window's own result for its link: computed (kind None), or why
    // not. Every view of the link asks it through linkAnswer.
    radiolink::LinkRefusal Refusal;
    // Why the window has no profile of its link ("" while it has one): the
    // result in the profile's words, the text the picture shows.
    QString NoProfileReason;
    // The one question every view of the link asks the window (its profile
    // picture and the other views, the Observe entries, the stereo view,
    // both flights, the exports): "" while the link is computed, else the
    // window's reason in the words of `asker`.
    QString linkAnswer(radiolink::LinkAsker asker) const { return radiolink::LinkRefusalText(Refusal, asker); }
    float RequiredEField = 0;                    // dBµV/m
    double TxAntennaAzimuth = 0, RxAntennaAzimuth = 0;
    double TxAntennaTilt = 0, RxAntennaTilt = 0;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit frmLink(QWidget* owner);
    void buildControls();
    void buildMenus();
    void Form_Load();
    void placeOnScreen();
    // LinkLeft and LinkTop, in twips.
    void savePosition();
    void refreshProfile();
    // The network's revision the shown link was computed at. Whenever the
    // tables were written (an editor, a live position, a report) and once a
    // modal window that may have changed an option closes, the window looks:
    // if the revision moved on, it finds its two units where they now are,
    // lists the network again and computes the link anew in the view that
    // was shown, with the end the user made active still active, so that no
    // figure from before the edit stays in view.
    std::uint64_t RevisionComputed = 0;
    int networkWatch = 0;
    void showEditedNetwork();
    // The place in the table of the unit `id`, or 0 when the network no
    // longer holds it.
    static int placeOfUnit(network::UnitId id);
    // The unit and system lists, filled again where a name or the count
    // changed; each keeps its choice while that is still in the list.
    void refillNameLists();
    // The view whose entry carries the check mark (kProfileView when none).
    int viewShown() const;
    // The views between the shared steps of menu2_Click; entry is the chosen
    // entry of the net list.
    bool viewLinkChosen(int entry) const;
    // The profile view of a link that has none: why, and no figures; the
    // last link's profile is forgotten, so that no export or read-out takes
    // it for this link's.
    void showNoProfile(const radiolink::LinkRefusal& why);
    // The window refused its link (NoProfileReason is set): the views show
    // the reason in `picture`, the S-meters carry it as their tip, and no
    // figure of another link is left anywhere.
    bool linkRefused() const { return Refusal.refused(); }
    void showRefusal(PictureBox* picture);
    void showRefusalOnMeters();
    // A reason in the picture, one row of text for each of its lines.
    void showReasonRows(PictureBox* picture, const QString& reason);
    // The refusal of the link as the Profile refresh makes it: an end
    // without ground, or no profile at all. "" when the link is computed
    // (into Picture1, as ComputeLinkDetails does).
    radiolink::LinkRefusal computeOrRefuse(std::int16_t netNumber);
    void profileView(int entry);
    void detailsView();
    void rangeView(int entry);
    void distributionView(int entry);
    void largeWindowView(int entry);
    // What the cursor read-out needs for profile point `point`.
    radiolink::ReadoutInput readoutInputAt(int point) const;
    // Both S-meters at readings computed for profile point `point`: each
    // meter's tip says which end receives, from whom and where.
    void showLinkMeters(float txReading, float rxReading, int point);
    // Both S-meters without a level (kSMeterNoReading).
    void clearLinkMeters();
    // The system lists, antenna height boxes and frequency boxes of the
    // pair on `net` (the default heights without a net), a computed link's
    // or a refused one's.
    void fillPairControls(std::int16_t net);
    void fillTransmitterBudget(std::int16_t net);
    void fillReceiverBudget(std::int16_t net);
    void aimAntennas(std::int16_t net);
    void drawPatternsOnMaps(std::int16_t net);
    // Writes the height into its box; when the box held that text already,
    // runs the edit all the same (the writes that must apply the value).
    void writeHeightBox(int i, double height_m);
    int activeNet() const;
    // "+": the antenna of end i (0 transmitter, 1 receiver) in the pattern
    // viewer, the cursor toward the other end.
    void showEndAntenna(int i);
    // Edit > Copy and Edit > Export to... (frmLinkExport.cpp).
    void copyLink();
    void exportLink();
    // The export after the dialog chose `destination` (frmExport::Destination).
    void writeAndOpen(int destination);
    bool readoutBusy = false;

    // Refreshes in progress: a refresh serves the window system's events on
    // its way (the read-out, the link line on the maps), so another one may
    // start inside it; RefreshBusy stays set until the outermost one ends.
    int refreshDepth = 0;
    // The refresh is writing the tables' values into the boxes: those
    // changes are its own, not the user's.
    bool fillingBoxes = false;
    // Text the user typed into a box while a refresh ran. It is applied when
    // the refresh ends, from what the box then shows, so the last text in
    // the box is what the network holds and what the link is computed for.
    std::array<bool, 2> heightTyped{};
    bool frequencyTyped = false;
    bool applyingTypedEdits = false;
    void applyTypedEdits();
    void beginRefresh();
    void endRefresh();
};

// Opens the radio link window on the link pair (loading it when needed),
// shows it modeless over the owner and gives it the focus: the main window's
// "Radio link" command.
void ShowRadioLinkWindow(QWidget* owner);

// A Ctrl+click on a unit's label in a picture window: the left button makes
// the unit the link pair's centre unit, the right button its mobile unit;
// every second such click, when the two differ, shows the window on them.
void RadioLinkUnitLabelClick(QWidget* owner, int unit, bool rightButton);
