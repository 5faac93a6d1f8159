#pragma once
// "Save Networks": before a network is replaced or the program ends (and on
// File > Save networks) the network file, the map file and every open
// picture are listed, those that need saving ticked. "Yes" saves the ticked
// ones, asking for a name where a file does not exist yet or where saving
// would replace a file that does not hold this work; "No" goes on without
// saving; "Cancel" (Escape) reports a cancellation (goOn() false).
// The close box acts as "No".
//
// A save that is cancelled or fails stops the saving at once and reports a
// cancellation, so that the caller neither replaces the network nor ends the
// program: nothing unsaved is lost. The network file is written last.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class frmPic;

class frmSaveNet : public QDialog {
    Q_OBJECT
public:
    // The main window is the owner.
    explicit frmSaveNet(QWidget* owner);

    // The click of "Yes": saves the ticked rows.
    void SaveSelectedFiles();
    // The caller goes on (Yes with everything saved, or No): false after
    // Cancel, a cancelled name or a failed save.
    bool goOn() const { return m_goOn; }

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;   // Yes
    QPushButton* Command2 = nullptr;   // No
    QPushButton* Command3 = nullptr;   // Cancel

    // One entry per row: the paths as the work names them, and the picture
    // window of each picture row (rows 0 and 1 hold none).
    std::vector<QString> SavePaths;
    std::vector<QPointer<frmPic>> SavePictures;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void cancel();
    bool saveNetworkRow(QString& path, QString& networkPath);
    bool saveMapRow(QString& path);
    bool savePictureRow(int row, QString& path);

    bool m_goOn = true;
};
