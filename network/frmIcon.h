#pragma once
// frmIcon ("Icon of ..."): every unit icon in a grid of 33-pixel cells, the
// first cell empty for "no icon". Each pick is stored in CurrentUnit at
// once; there is no Cancel. Mouse, arrow keys, the scroll bar (whole rows);
// a double click, Enter or Esc closes it.
#include <QDialog>

#include <vector>

class QScrollBar;

namespace network {
class IconGrid;
}

class frmIcon : public QDialog {
    Q_OBJECT
public:
    explicit frmIcon(QWidget* parent = nullptr);

    // Selects icon number n and stores it in CurrentUnit; nothing when n is
    // negative or beyond the last cell.
    void mIcon(int n);
    // Lays the grid out for the window's present size and draws it.
    void IconGridDraw();

    int IconColumns = 1;
    std::vector<int> IconCellX;
    std::vector<int> IconCellY;
    int SelectedIcon = -1;

    network::IconGrid* Picture1 = nullptr;
    QScrollBar* VScroll1 = nullptr;

    int cellCount() const { return int(IconCellX.size()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sizeToScreen();
    bool m_sized = false;
};
