#pragma once
// The object editor ("Object Editor"): one track or labels file at a time,
// its lines as the rows of a list. Rows are edited in the boxes below the
// list, deleted, added by clicks and Enter in picture windows while adding is
// on (the picture windows reach putWaypoint through pictures::objectEditorLink),
// saved, and drawn on the active picture.
//
// Unsaved changes are never dropped silently: New, Load and closing ask
// first; Save writes through a temporary file and names the file and the
// reason when it fails.
#include "overlays/ObjectEditorRows.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QRadioButton;

class frmObject : public QWidget {
    Q_OBJECT
public:
    explicit frmObject(QWidget* owner = nullptr);
    ~frmObject() override;

    // The open editor, or nullptr.
    static frmObject* instance();

    // --- Controls -------------------------------------------------------
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* Command1 = nullptr;   // Color
    QPushButton* Command2 = nullptr;   // Backcolor
    QPushButton* Command3 = nullptr;   // Start add / Stop add
    QPushButton* Command4 = nullptr;   // Delete
    QPushButton* Command5 = nullptr;   // Find next sequence
    QPushButton* Command6 = nullptr;   // Start next sequence
    QFrame* Shape1 = nullptr;          // colour swatch
    QFrame* Shape2 = nullptr;          // back colour swatch
    QCheckBox* Check1 = nullptr;       // Transparent
    QLabel* Label4 = nullptr;          // Width
    QLineEdit* Text2 = nullptr;
    std::array<QLineEdit*, 4> Text1{};
    std::array<QLabel*, 4> Label2{};
    std::array<QRadioButton*, 5> Option1{};
    QMenuBar* menuBar = nullptr;
    QAction* mnuNewLines = nullptr;
    QAction* mnuNewLabels = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuDraw = nullptr;

    // --- State ------------------------------------------------------------
    int ObjectLabelMode = 0;   // 0 track file, 1 labels file
    QString FilePath;
    int EntryCount = 0;
    bool Refreshing = false;
    bool wsns = false;         // the next point added starts a new segment
    bool Metric = true;        // track altitudes in metres
    bool modified() const { return m_modified; }
    // A file is being edited (New or a successful Load): only then can
    // points be added and the rows saved.
    bool hasFile() const { return m_fileOpen; }

    // --- Commands -----------------------------------------------------------
    void NewLines();
    void NewLabels();
    // Loads the file (asks for one when empty); false when nothing was loaded.
    // A long file loads as a task with its progress shown; Stop (or Esc in
    // the editor) ends it, nothing of the file is loaded and the editor
    // keeps what it showed, which a message says.
    bool Load(const QString& path = QString());
    // Saves under the path (asks for one when empty); false on failure or cancel.
    bool Save(const QString& path = QString());
    void Draw();
    void StartStopAdd();
    void DeleteRows();
    void FindNextSequence();
    void StartNextSequence() { wsns = true; }
    void putWaypoint();

    void updatefile();
    void updatelist();
    void SetLine();
    void SetLabel();
    // Writes the list to the path; "" or the file and the reason it failed.
    QString SaveObject(const QString& path);

    // The clock of new files' style line (tests pin it).
    static std::function<QDateTime()>& clock();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    // Fixes the window's size at one that holds the controls in every state
    // the rows put them in (a track row, a label row, adding on or off), so
    // that a load or a click on a row never resizes the window: grown from
    // its corner it stood off the middle of the screen it was opened in.
    // Bounded by the free part of the screen.
    void fixSizeForEveryState();
    // SaveObject; `refuseForeignText` refuses a text the file's code page
    // cannot hold (the user's file) instead of writing it as UTF-8 (a
    // temporary copy to draw).
    QString writeRows(const QString& path, bool refuseForeignText);
    // Asks whether to save unsaved changes first; false when the user
    // cancels (or the save failed).
    bool settleUnsaved();
    // The list's rows; `origins` (a loaded file's) tells Save the bytes of
    // each row, so that it changes none the user did not change.
    void replaceRows(const QStringList& rows, const std::vector<overlays::ObjectRowOrigin>& origins = {});
    // Item data of a loaded row: its text then, the bytes it was read as
    // (when they say the same) and what followed them in the file.
    static constexpr int kLoadedTextRole = Qt::UserRole + 1;
    static constexpr int kLoadedBytesRole = Qt::UserRole + 2;
    static constexpr int kLoadedEndRole = Qt::UserRole + 3;
    void setSwatch(QFrame* swatch, std::int32_t colour);
    std::int32_t swatchColour(const QFrame* swatch) const;
    void onWidthChanged();
    void onColor();
    void onBackColor();
    void changedRows();
    // Ends the task of a long load, when one runs.
    void endLoadTask();
    void setControlsEnabled(bool enabled);

    bool m_modified = false;
    bool m_fileOpen = false;   // a file was made by New or read by Load
    bool m_loading = false;    // a long load runs as a task (Load)
    QString m_truncatedPath;   // loaded only in part: never saved over
    // How the loaded file's text was written; Save writes it the same way.
    // A new file's is the default (the user's code page, else UTF-8).
    overlays::ObjectTextForm m_textForm;
};

namespace overlays {
// Shows the editor over the main window, making it when needed.
void ShowObjectEditor(QWidget* owner);
} // namespace overlays
