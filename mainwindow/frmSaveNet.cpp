#include "mainwindow/frmSaveNet.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/WorkFiles.h"
#include "mainwindow/PictureSaveCommands.h"
#include "mainwindow/frmMain.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "network/SaveBeforeContinuing.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* dialogOwner() { return MainForm(); }

// A row is written under its own name without asking only when the file
// there holds this work (read or written by this run and unchanged since).
// A name without a file, or a file that holds something else, goes through
// the save dialog, which asks before it replaces anything.
bool mayWriteWithoutAsking(const QString& path) { return IsWorkFile(path); }

void restoreMainWindow() {
    if (frmMain* main = MainForm(); main && main->isMinimized()) main->showNormal();
}

} // namespace

frmSaveNet::frmSaveNet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSaveNet"));
    setWindowTitle(QStringLiteral("Save Networks"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Label1 = new QLabel(QStringLiteral("Save the following files related to"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Command1 = new QPushButton(QStringLiteral("Yes"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("No"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(List1, 1);
    column->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &frmSaveNet::SaveSelectedFiles);
    connect(Command2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Command3, &QPushButton::clicked, this, &frmSaveNet::cancel);

    // Load: the rows and their ticks.
    TranslateForm(this);
    restoreMainWindow();
    const terrain::MapState& map = terrain::state();
    std::vector<network::PictureRowSource> sources;
    std::vector<frmPic*> windows;
    const QString worldMap = pictures::WorldMapCaptionText();
    for (frmPic* w : pictures::PictureWindows()) {
        sources.push_back({w->filename, w->PicIsNew, w->windowTitle() == worldMap});
        windows.push_back(w);
    }
    const std::vector<network::SaveListRow> rows =
        network::BuildSaveList(network::state().ProjectFile, map.MapFile, map.MapModified, sources);
    for (const network::SaveListRow& row : rows) {
        SavePaths.push_back(row.path);
        SavePictures.emplace_back(row.pictureIndex < 0 ? nullptr : windows[std::size_t(row.pictureIndex)]);
        auto* item = new QListWidgetItem(FileNameOf(row.path), List1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    List1->setCurrentRow(-1);
    Label1->setText(Label1->text() + QLatin1Char(' ') + List1->item(network::kNetworkRow)->text());
    resize(sizeHint().expandedTo(QSize(360, 240)));
}

void frmSaveNet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box: as "No".
void frmSaveNet::reject() { done(QDialog::Rejected); }

void frmSaveNet::cancel() {
    m_goOn = false;
    done(QDialog::Rejected);
}

bool frmSaveNet::saveNetworkRow(QString& path, QString& networkPath) {
    if (mayWriteWithoutAsking(path)) return true;
    const network::SaveDialogOffer offer = network::NetworkFileSaveOffer(path);
    path = ShowSaveFileDialog(dialogOwner(), offer.initialName, offer.filterName, offer.filterPattern,
                              QStringLiteral("Save networks"), offer.defaultExt);
    if (!path.isEmpty()) networkPath = path;
    return !path.isEmpty();
}

bool frmSaveNet::saveMapRow(QString& path) {
    if (!mayWriteWithoutAsking(path)) {
        path = ShowSaveFileDialog(dialogOwner(), path, QStringLiteral("Map File (MAP)"), QStringLiteral("*.map"),
                                  QStringLiteral("Save map"), QStringLiteral("map"));
        if (path.isEmpty()) return false;
    }
    if (!terrain::SaveMapFile(path)) return false;
    NoteWorkFile(path);
    return true;
}

bool frmSaveNet::savePictureRow(int row, QString& path) {
    frmPic* window = SavePictures[std::size_t(row)];
    if (!window) return true;   // closed meanwhile: nothing left to save
    if (!mayWriteWithoutAsking(path)) path = mainwindow::SavePicMain(window, path);
    if (path.isEmpty()) return false;
    return mainwindow::SavePicGo(window, path);
}

void frmSaveNet::SaveSelectedFiles() {
    QString& networkRowPath = SavePaths[network::kNetworkRow];
    if (DirectoryOf(networkRowPath).isEmpty())
        networkRowPath = QDir::currentPath() + QLatin1Char('/') + networkRowPath.trimmed();
    QString networkPath = networkRowPath;
    hide();

    const bool networkTicked = List1->item(network::kNetworkRow)->checkState() == Qt::Checked;
    for (int row = 0; row < List1->count(); ++row) {
        if (List1->item(row)->checkState() != Qt::Checked) continue;
        QString path = network::RowTargetPath(SavePaths[std::size_t(row)], networkPath);
        bool saved = false;
        if (row == network::kNetworkRow) saved = saveNetworkRow(path, networkPath);
        else if (row == network::kMapRow) saved = saveMapRow(path);
        else saved = savePictureRow(row, path);
        // A cancelled name or a failed save: nothing more is written and the
        // caller does not go on.
        if (!saved) {
            m_goOn = false;
            done(QDialog::Rejected);
            return;
        }
    }
    if (networkTicked && !network::SaveNetwork(networkPath)) m_goOn = false;
    done(QDialog::Accepted);
}
