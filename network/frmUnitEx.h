#pragma once
// frmUnitEx ("Import units"): overwrites units of the network with units
// read from a units text file, a labels file or a KML file. The network's
// units are listed on the left (a working copy), the file's on the right;
// "<-" copies the selected file units over consecutive units from the one
// chosen ("Start overwrite at"). &OK writes the whole copy back, &Cancel and
// Esc drop it. The number of units, memberships and systems never change.
#include "network/UnitImportFiles.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;
class QAction;

class frmUnitEx : public QDialog {
    Q_OBJECT
public:
    explicit frmUnitEx(QWidget* parent = nullptr);

    // Read a units text or labels file / a KML file into the file list.
    // Problems are told (naming the file) unless `quiet`; a missing file
    // only shows the count 0.
    void LoadUnit(const QString& path, bool quiet = false);
    void LoadUnitKml(const QString& path, bool quiet = false);
    // "&Load" with the path chosen (the dialog skipped).
    void LoadChosenFile(const QString& path);

    std::vector<network::ImportedUnit> ImportCurrentUnits;   // 0-based: unit i + 1
    std::vector<network::ImportedUnit> ImportFileUnits;      // 0-based: file entry i + 1
    QString ImportFileName;

    QMenuBar* Menu = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCancel = nullptr;
    QAction* mnuApply = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* Command2 = nullptr;   // "<-"

    void chooseStart(int row);   // Click of List1
    void fileSelection();        // Click of List2
    void copyUnits();            // Click of "<-"
    void load();                 // Click of "&Load"
    void apply();                // Click of "&OK"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showContent(const network::UnitFileContent& content, const QString& path, bool quiet);
};
