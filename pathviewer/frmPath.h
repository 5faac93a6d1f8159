#pragma once
// The path viewer's window: the profile picture with its labels, cursor and
// scroll bars, and the File, Edit, Options and Help menus. The check marks
// of the Options menu are the viewer's options; every change redraws.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/PathViewerData.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QScrollBar;

namespace pathviewer {
class PictureBox;
class CursorLine;
} // namespace pathviewer

class frmPath : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPath(QWidget* parent = nullptr);

    // Reads the file into the profile and redraws; a file that cannot be
    // read is reported, naming it and the fault, and changes nothing.
    void LoadRadioPathFile(const QString& path);
    // Redraws the whole picture from the profile and the Options menu.
    void DrawPathProfile();
    // Moves the cursor (mode 0: by value points, 1: to the column value of
    // the picture, 2: to the distance value) and shows its read-out.
    void SetProfileCursor(float value, int mode);
    // Lays out the picture, the scroll bars and the corner box.
    void ArrangeScrollBars();

    // Menu actions, by menu and item number.
    void menu1_Click(int index);
    void menu2_Click(int index);
    void menu3_Click(int index);
    void menu31_Click(int index);
    void menu32_Click(int index);
    void menu33_Click(int index);
    void menu34_Click(int index);
    void menu35_Click(int index);
    void mnuhorz_Click(int index);
    void menu4_Click(int index);

    // The desktop session is ending: close without asking (nothing to save).
    void setSessionEnding(bool ending) { m_sessionEnding = ending; }

    const pathviewer::PathViewerProfile& profile() const { return m_profile; }
    const pathviewer::ProfilePlot& plot() const { return m_plot; }
    const pathviewer::ViewerOptions options() const;
    const QImage& picture() const;
    int cursorPoint() const { return m_cursorPoint; }
    float horizontalScale() const { return float(m_horizontalScale); }
    // The scale labels the last drawing put into the picture.
    const PictureTexts& pictureTexts() const { return m_pictureTexts; }

    // The file and colour dialogs; tests answer them without a dialog.
    std::function<QString(QWidget* owner, const QString& initialPath)> openDialog;
    std::function<QColor(QWidget* owner, const QColor& color)> colorDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildControls();
    void onClientResize();
    void placeLabels(const pathviewer::ProfileDrawing& drawing);

    pathviewer::PathViewerProfile m_profile;
    pathviewer::ProfilePlot m_plot;
    std::array<QRgb, 4> m_colors;
    int m_horizontalScale = 0;
    int m_cursorPoint = 0;
    bool m_sessionEnding = false;
    PictureTexts m_pictureTexts;

    QWidget* m_client = nullptr;
    pathviewer::PictureBox* Picture1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    pathviewer::CursorLine* Line1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QWidget* Picture2 = nullptr;

    // Index 0 unused: items are numbered from 1.
    std::array<QAction*, 5> menu31{};
    std::array<QAction*, 3> menu32{};
    std::array<QAction*, 7> menu33{};
    std::array<QAction*, 5> mnuhorz{};
    std::array<QAction*, 5> menu34{};
    std::array<QAction*, 4> menu35{};
    QAction* landCoverItem = nullptr;
};
