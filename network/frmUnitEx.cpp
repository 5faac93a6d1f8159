/*
 * Lets units read from a file overwrite units of the network, working on a copy until OK. The
 * constructor copies the unit table into ImportCurrentUnits, shown in List1, and reads the last
 * used file into ImportFileUnits, shown in List2. Choosing a start row and selecting file units
 * feeds fileSelection, which decides whether copyUnits may run. copyUnits changes only the working
 * copy; apply writes it back to the network and closes the window. Each list must keep the row
 * order of its vector, because rows are used directly as indexes.
 */
#include "network/frmUnitEx.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/LineNotes.h"
#include "core/ListItems.h"
#include "core/Settings.h"
#include "core/Language.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "network/UnitExportFiles.h"
#include "terrain/MapGridLookup.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace network;

namespace {

// Compares the last three characters without regard to case, so "units.KML" goes to the KML reader
// and "units.txt" to the text reader.
bool isKmlPath(const QString& path) { return path.right(3).compare(QLatin1String("kml"), Qt::CaseInsensitive) == 0; }

} // namespace

frmUnitEx::frmUnitEx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUnitEx"));
    setWindowTitle(QStringLiteral("Import units"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    Menu = new QMenuBar(this);
    QMenu* file = Menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnufile"));
    mnuLoad = file->addAction(QStringLiteral("&Load"));
    mnuLoad->setObjectName(QStringLiteral("mnuLoad"));
    mnuExit = file->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuCancel = Menu->addAction(QStringLiteral("&Cancel"));
    mnuCancel->setObjectName(QStringLiteral("mnuCancel"));
    mnuApply = Menu->addAction(QStringLiteral("&OK"));
    mnuApply->setObjectName(QStringLiteral("mnuApply"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setWordWrap(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    // Extended selection allows ranges and scattered rows; copyUnits packs them into consecutive
    // rows of List1.
    List2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Names are shown as stored, 20 characters with their blanks.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    List1->setFont(fixed);
    Command2 = new QPushButton(QStringLiteral("<-"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setEnabled(false);
    // Without this, Enter pressed in the dialog could trigger the copy, as push buttons in a
    // QDialog are auto-default.
    Command2->setAutoDefault(false);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(Label3);
    middle->addWidget(Command2);
    middle->addWidget(Label4);
    middle->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(List1, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(List2, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(Menu);
    layout->addLayout(grid);
    resize(640, 420);
    TranslateForm(this);

    // Clicking the row that is already current emits no currentRowChanged, so the click is
    // connected too; it refreshes the start label after copyUnits has changed that row's text.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseStart(List1->row(item)); });
    connect(List1, &QListWidget::currentRowChanged, this, &frmUnitEx::chooseStart);
    connect(List2, &QListWidget::itemSelectionChanged, this, &frmUnitEx::fileSelection);
    connect(Command2, &QPushButton::clicked, this, &frmUnitEx::copyUnits);
    connect(mnuLoad, &QAction::triggered, this, &frmUnitEx::load);
    connect(mnuCancel, &QAction::triggered, this, &QDialog::reject);
    connect(mnuApply, &QAction::triggered, this, &frmUnitEx::apply);

    const NetworkState& s = state();
    // The unit table counts from 1 and the working copy from 0: unit 1 becomes entry 0 and row 0.
    // apply relies on the same shift.
    for (int i = 1; i <= s.units.count(); ++i) {
        ImportedUnit u;
        u.record = s.units[i];
        u.iconByte = s.unitExtras[i].iconByte;
        u.description = s.unitExtras[i].description;
        ImportCurrentUnits.push_back(u);
        List1->addItem(u.record.name.text());
    }
    // Done after the connections, so that chooseStart runs and fills the start label and the
    // selection count.
    if (List1->count() > 0) List1->setCurrentRow(0);
    Label1->setText(QStringLiteral("List of units of ") + ProductTitle());
    ImportFileName = ReadSetting(QLatin1String(kUnitFileSetting), QLatin1String(kUnitFileDefault));
    // At opening a missing file (the default "Units" never written) only
    // shows 0 entries.
    if (isKmlPath(ImportFileName)) LoadUnitKml(ImportFileName, true);
    else LoadUnit(ImportFileName, true);
}

void frmUnitEx::showContent(const UnitFileContent& content, const QString& path, bool quiet) {
    // A missing file leaves List2 and ImportFileUnits as they were, so the two still match, and
    // shows no message even when not quiet.
    if (content.status == UnitFileContent::Missing) {
        Label2->setText(ImportCountText(path, 0));
        return;
    }
    ImportFileUnits = content.units;
    List2->clear();
    for (const ImportedUnit& u : ImportFileUnits) List2->addItem(u.listName);
    Label2->setText(ImportCountText(path, int(ImportFileUnits.size())));
    // Clearing the list resets its selection without emitting itemSelectionChanged, so the count
    // and the copy button are brought up to date here.
    fileSelection();
    if (quiet) return;
    if (!content.error.isEmpty()) ShowMessage(content.error, MsgStyle::Exclamation);
    if (!content.notes.isEmpty()) {
        QStringList shown = content.notes;
        const QString rest = MoreNotesText(shown.size(), content.notes.size(), content.notesMore);
        if (!rest.isEmpty()) shown << rest;
        ShowMessage(shown.join(QStringLiteral("\r\n")), MsgStyle::Exclamation);
    }
}

// Units from a labels or KML file without an elevation of their own stand
// on the ground of the map, or of the tiles when elevations are read
// straight from them, as a unit pasted there does.
void frmUnitEx::LoadUnit(const QString& path, bool quiet) {
    showContent(ReadUnitsTextFile(path, GroundElevationAt), path, quiet);
}

void frmUnitEx::LoadUnitKml(const QString& path, bool quiet) {
    showContent(ReadUnitsKmlFile(path, GroundElevationAt), path, quiet);
}

// The row is -1 when the list has no current item; the start label then keeps its text.
void frmUnitEx::chooseStart(int row) {
    if (row < 0 || row >= List1->count()) return;
    Label3->setText(QStringLiteral("Start overwrite at") + QStringLiteral("\r\n") + List1->item(row)->text());
    fileSelection();
}

void frmUnitEx::fileSelection() {
    const int selected = int(List2->selectedItems().size());
    QString text = QString::number(selected) + QStringLiteral(" units selected for import");
    const int start = List1->currentRow();
    // Counts the rows from the start to the end of List1. With 10 units and start row 7, rows 7, 8
    // and 9 remain, so 3 selected units fit and 4 do not.
    const bool fits = start >= 0 && List1->count() - start >= selected;
    Command2->setEnabled(fits);
    if (!fits) text += QStringLiteral("\r\n** Too many units selected ! **");
    Label4->setText(text);
}

// Takes the selected file units in list order, not in the order they were clicked, and puts them
// one after another from the start row. With start row 3 and file rows 1 and 4 selected, row 1
// overwrites unit row 3 and row 4 overwrites unit row 4. The row bound ends the copying at the
// last unit, so the table never grows.
void frmUnitEx::copyUnits() {
    int i = List1->currentRow();
    if (i < 0) return;
    for (int v = 0; v < List2->count(); ++v) {
        if (!List2->item(v)->isSelected() || i >= List1->count()) continue;
        ImportCurrentUnits[std::size_t(i)] = ImportFileUnits[std::size_t(v)];
        // The row text changes together with the entry, so List1 keeps showing what OK would
        // write.
        ListSetItem(List1, i, List2->item(v)->text());
        ++i;
    }
}

void frmUnitEx::load() {
    // Only the file name part is split: folders may hold dots.
    const UnitFileDialogStart start = UnitDialogStart(ImportFileName);
    ImportFileName = start.basePath;
    QString pattern = start.filterPatterns.value(0);
    // The first filter's name is passed on its own, so the pattern starts with the first pattern
    // and then alternates names and patterns, separated by null characters: names A, B and
    // patterns a, b give a, B, b.
    for (int i = 1; i < start.filterNames.size(); ++i)
        pattern += QChar(0) + start.filterNames[i] + QChar(0) + start.filterPatterns[i];
    const QString path = ShowOpenFileDialog(this, start.basePath + QLatin1Char('.') + start.extension,
                                            start.filterNames.value(0), pattern, QStringLiteral("Import units"),
                                            start.extension);
    // An empty path means that no file was chosen; the lists and the stored setting stay
    // unchanged.
    if (path.isEmpty()) return;
    LoadChosenFile(path);
}

void frmUnitEx::LoadChosenFile(const QString& path) {
    ImportFileName = path;
    // Stored at once, not on OK, so the next opening reads this file even if the window is
    // cancelled.
    WriteSetting(QLatin1String(kUnitFileSetting), path);
    if (isKmlPath(path)) LoadUnitKml(path);
    else LoadUnit(path);
}

// Writes back every unit, overwritten or not, so a change made to the table elsewhere while the
// window is open would be lost. Of the extras only the icon byte and the description are replaced;
// the number of units stays the same.
void frmUnitEx::apply() {
    NetworkState& s = state();
    for (int i = 1; i <= s.units.count() && i <= int(ImportCurrentUnits.size()); ++i) {
        const ImportedUnit& u = ImportCurrentUnits[std::size_t(i - 1)];
        s.units[i] = u.record;
        s.unitExtras[i].iconByte = u.iconByte;
        s.unitExtras[i].description = u.description;
    }
    accept();
}

void frmUnitEx::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
