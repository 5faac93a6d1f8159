#include "overlays/frmObject.h"

#include "coordinates/CoordinateState.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/LineNotes.h"
#include "core/LoopGate.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TempFiles.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "pictures/CursorReadout.h"
#include "pictures/GdiLine.h"
#include "pictures/MapOverlays.h"
#include "overlays/ObjectDrawing.h"
#include "pictures/ObjectEditorLink.h"
#include "overlays/ObjectEditorRows.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace pictures;
using namespace overlays;

namespace {

QPointer<frmObject>& theEditor() {
    static QPointer<frmObject> editor;
    return editor;
}

// ObjectAddMode lives with the editor: picture windows read it through the
// editor link, the main window through its hook.
bool& addModeFlag() {
    static bool on = false;
    return on;
}

constexpr double kMaxLat_deg = 90, kMaxLon_deg = 180;
constexpr double kMinAltitude = -777, kMaxAltitude = 29999;
constexpr int kMinWidth_px = 1, kMaxWidth_px = 9;
constexpr int kStyleRow = 4;
constexpr int kSwatchSize_px = 22;
// A load's remarks beyond this many are counted, not listed.
constexpr int kNotesShown = 15;
// A file this long (tens of thousands of rows of labels) takes long enough
// to load that it loads as a task: the status bar shows how far it is and
// Stop ends it. A shorter one loads at once.
constexpr qint64 kLoadAsTaskBytes = 1024 * 1024;
// The task a long load runs as: TaskControl shows "Loading object file..."
// for it and leaves the pictures' overlays alone.
constexpr std::int16_t kLoadObjectFileTask = 22;
// Rows of the list measured between two rounds of the window's events.
constexpr int kRowsMeasuredAtOnce = 32;
// A bare drive letter or nothing: no folder of its own on this system.
bool namesNoFolder(const QString& folder) {
    const QString f = folder.trimmed();
    return f.size() <= 1 || (f.size() == 2 && f.at(1) == QLatin1Char(':'));
}

QString objectFolderWithSlash() {
    QString folder = programSettings().overlays.ObjectDrive.trimmed();
    if (namesNoFolder(folder) || !QFileInfo(folder).isDir())
        folder = platform::ProgramFile(QStringLiteral("object"));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QString numberText(double value) { return ShownNumber(value, 'g', 9); }

// Drops the sizes a layout, its inner layouts and their items worked out,
// so that the next ask measures the controls as they are shown now.
void forgetMeasures(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) forgetMeasures(inner);
        else item->invalidate();
    }
    layout->invalidate();
}

} // namespace

std::function<QDateTime()>& frmObject::clock() { return ObjectRowsClock(); }

frmObject* frmObject::instance() { return theEditor().data(); }

frmObject::frmObject(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool) {
    setObjectName(QStringLiteral("frmObject"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Object Editor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    buildControls();
    TranslateForm(this);
    FilePath = objectFolderWithSlash() + QStringLiteral("*.*");
    theEditor() = this;

    ObjectEditorLink& link = objectEditorLink();
    link.addMode = [] { return addModeFlag() && theEditor(); };
    link.editorShown = [] { return theEditor() && theEditor()->isVisible() && !theEditor()->isMinimized(); };
    link.putWaypoint = [] {
        if (frmObject* e = theEditor()) e->putWaypoint();
    };
    updatelist();
    fixSizeForEveryState();
}

void frmObject::fixSizeForEveryState() {
    // The controls the rows show and hide, and the texts they change, as
    // they are now.
    std::vector<QWidget*> toggled = {Command1, Command2, Command3, Command4, Command5, Command6, Shape1,
                                     Shape2,   Check1,   Label4,   Text2,    Frame2};
    toggled.insert(toggled.end(), Label2.begin(), Label2.end());
    toggled.insert(toggled.end(), Text1.begin(), Text1.end());
    std::vector<bool> hidden;
    for (const QWidget* w : toggled) hidden.push_back(w->isHidden());
    const QString title = Frame1->title();
    const QString sequence = Label2[2]->text();
    const QString elevation = Label2[3]->text();
    const QString add = Command3->text();

    // A track row chosen and a label row chosen show the most (updatelist),
    // under their longest titles; adding on or off.
    struct State {
        std::vector<QWidget*> shown;
        QString title, sequence;
    };
    const State states[] = {
        {{Command1, Shape1, Label4, Text2, Label2[0], Label2[1], Label2[2], Label2[3], Text1[0], Text1[1], Text1[2],
          Text1[3], Command3, Command4, Command5, Command6},
         QStringLiteral("Lines # 99999"), QStringLiteral("Sequence")},
        {{Command1, Shape1, Command2, Shape2, Check1, Label2[0], Label2[1], Label2[2], Text1[0], Text1[1], Text1[2],
          Frame2, Command3, Command4},
         QStringLiteral("Labels # 99999"), QStringLiteral("Text")},
    };
    Label2[3]->setText(QStringLiteral("Elevation(m)"));
    QSize fullest;
    for (const State& state : states) {
        for (QWidget* w : toggled)
            w->setVisible(std::find(state.shown.begin(), state.shown.end(), w) != state.shown.end());
        Frame1->setTitle(state.title);
        Label2[2]->setText(state.sequence);
        for (const QString& caption : {QStringLiteral("Start add"), QStringLiteral("Stop add")}) {
            Command3->setText(caption);
            // The window is not shown: nothing lays it out anew by itself.
            for (QGroupBox* box : {Frame1, Frame2}) forgetMeasures(box->layout());
            forgetMeasures(layout());
            fullest = fullest.expandedTo(layout()->totalSizeHint());
        }
    }

    for (std::size_t i = 0; i < toggled.size(); ++i) toggled[i]->setVisible(!hidden[i]);
    Frame1->setTitle(title);
    Label2[2]->setText(sequence);
    Label2[3]->setText(elevation);
    Command3->setText(add);
    // Never larger than the free part of the screen, frame and all.
    if (const QScreen* shownOn = screen())
        fullest = fullest.boundedTo(shownOn->availableGeometry().size().shrunkBy(ExpectedFrameMargins(this)));
    setFixedSize(fullest);
    layout()->activate();
}

frmObject::~frmObject() {
    addModeFlag() = false;
    ObjectEditorLink& link = objectEditorLink();
    link.addMode = nullptr;
    link.editorShown = nullptr;
    link.putWaypoint = nullptr;
}

void frmObject::buildControls() {
    menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    QMenu* fileNew = file->addMenu(QStringLiteral("&New"));
    mnuNewLines = fileNew->addAction(QStringLiteral("&Lines"), this, &frmObject::NewLines);
    mnuNewLabels = fileNew->addAction(QStringLiteral("La&bels"), this, &frmObject::NewLabels);
    mnuLoad = file->addAction(QStringLiteral("&Load"), this, [this] { Load(); });
    mnuSave = file->addAction(QStringLiteral("&Save"), this, [this] { Save(); });
    mnuSave->setEnabled(false);
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    mnuDraw = menuBar->addAction(QStringLiteral("&Draw"), this, &frmObject::Draw);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setMinimumSize(300, 220);
    // Rows are measured a batch at a time between the window's events: a
    // loaded file of tens of thousands of rows kilobytes long takes many
    // seconds to measure, and measured in one go it would hold the window
    // all that time after the load.
    List1->setLayoutMode(QListView::Batched);
    List1->setBatchSize(kRowsMeasuredAtOnce);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // As wide as the list: the file's name never widens the window.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ShowTextInColour(Label1, QColor(0, 128, 0));

    Frame1 = new QGroupBox(QStringLiteral("Lines"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Command1 = new QPushButton(QStringLiteral("Color"), Frame1);
    Command2 = new QPushButton(QStringLiteral("Backcolor"), Frame1);
    Shape1 = new QFrame(Frame1);
    Shape2 = new QFrame(Frame1);
    for (QFrame* s : {Shape1, Shape2}) {
        s->setFrameShape(QFrame::Box);
        s->setFixedSize(kSwatchSize_px, kSwatchSize_px);
        s->setAutoFillBackground(true);
    }
    Check1 = new QCheckBox(QStringLiteral("Transparent"), Frame1);
    Label4 = new QLabel(QStringLiteral("Width"), Frame1);
    Text2 = new QLineEdit(Frame1);
    BindNumberBox(Text2, kMinWidth_px, kMaxWidth_px);   // the track's line width
    Text2->setMaximumWidth(40);
    const char* captions[] = {"Latitude", "Longitude", "Text", "Elevation"};
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(Command1, 0, 0);
    grid->addWidget(Shape1, 0, 1);
    grid->addWidget(Label4, 0, 2);
    grid->addWidget(Text2, 0, 3);
    grid->addWidget(Command2, 1, 0);
    grid->addWidget(Shape2, 1, 1);
    grid->addWidget(Check1, 1, 2, 1, 2);
    for (int i = 0; i < 4; ++i) {
        Label2[size_t(i)] = new QLabel(QString::fromLatin1(captions[i]), Frame1);
        Text1[size_t(i)] = new QLineEdit(Frame1);
        if (i == 2) MarkTextBox(Text1[size_t(i)]);   // the label text
        // The position and elevation of the row, checked as typed.
        const double lowest[] = {-kMaxLat_deg, -kMaxLon_deg, 0, kMinAltitude};
        const double highest[] = {kMaxLat_deg, kMaxLon_deg, 0, kMaxAltitude};
        if (i != 2) BindNumberBox(Text1[size_t(i)], lowest[i], highest[i]);
        grid->addWidget(Label2[size_t(i)], 2 + i, 0);
        grid->addWidget(Text1[size_t(i)], 2 + i, 1, 1, 3);
    }
    Frame2 = new QGroupBox(QStringLiteral("Position"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // Laid out where the text goes from the point: lower right, upper right,
    // upper left, lower left, centred.
    const char* placements[] = {"Lower right", "Upper right", "Upper left", "Lower left", "Centre"};
    auto* positions = new QGridLayout(Frame2);
    const int cells[5][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0}};
    for (int i = 0; i < 5; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromLatin1(placements[i]), Frame2);
        positions->addWidget(Option1[size_t(i)], cells[i][0], cells[i][1]);
    }
    Command3 = new QPushButton(QStringLiteral("Start add"), this);
    Command4 = new QPushButton(QStringLiteral("Delete"), this);
    Command5 = new QPushButton(QStringLiteral("Find next sequence"), this);
    Command6 = new QPushButton(QStringLiteral("Start next sequence"), this);
    const std::pair<QPushButton*, const char*> names[] = {{Command1, "Command1"}, {Command2, "Command2"},
                                                         {Command3, "Command3"}, {Command4, "Command4"},
                                                         {Command5, "Command5"}, {Command6, "Command6"}};
    for (const auto& [b, n] : names) {
        b->setObjectName(QString::fromLatin1(n));
        b->setAutoDefault(false);
    }

    auto* right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addWidget(Frame2);
    right->addWidget(Command3);
    right->addWidget(Command4);
    right->addWidget(Command5);
    right->addWidget(Command6);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(List1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addLayout(body);

    connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!Refreshing) updatelist();
    });
    for (QLineEdit* box : Text1)
        connect(box, &QLineEdit::textEdited, this, [this] {
            if (ObjectLabelMode == ObjectKind::Labels) SetLabel();
            else SetLine();
        });
    for (QRadioButton* option : Option1)
        connect(option, &QRadioButton::clicked, this, &frmObject::SetLabel);
    connect(Check1, &QCheckBox::clicked, this, &frmObject::SetLabel);
    connect(Text2, &QLineEdit::textEdited, this, &frmObject::onWidthChanged);
    connect(Command1, &QPushButton::clicked, this, &frmObject::onColor);
    connect(Command2, &QPushButton::clicked, this, &frmObject::onBackColor);
    connect(Command3, &QPushButton::clicked, this, &frmObject::StartStopAdd);
    connect(Command4, &QPushButton::clicked, this, &frmObject::DeleteRows);
    connect(Command5, &QPushButton::clicked, this, &frmObject::FindNextSequence);
    connect(Command6, &QPushButton::clicked, this, &frmObject::StartNextSequence);
}

// --- Files ------------------------------------------------------------------

bool frmObject::settleUnsaved() {
    // The question, and the save it may lead to, run loops of their own:
    // the editor is not closed under them (core/LoopGate.h).
    const OwnedLoop running(this);
    if (!m_modified) return true;
    const int answer = ShowMessage(QStringLiteral("The changes to %1 are not saved.\nSave them now?")
                                       .arg(FileNameOf(FilePath)),
                                   MsgStyle::YesNoCancel + MsgStyle::Question);
    if (answer == MsgResult::No) return true;
    if (answer == MsgResult::Yes) return Save();
    return false;
}

void frmObject::replaceRows(const QStringList& rows, const std::vector<overlays::ObjectRowOrigin>& origins) {
    Refreshing = true;
    List1->clear();
    List1->addItems(rows);
    // Each row read from the file keeps where it came from: Save writes
    // the bytes it was read as for as long as it still reads so, and the
    // bytes of the fields the user leaves alone once it is edited.
    for (int i = 0; i < List1->count() && i < int(origins.size()); ++i) {
        const overlays::ObjectRowOrigin& origin = origins[std::size_t(i)];
        QListWidgetItem* item = List1->item(i);
        item->setData(kLoadedTextRole, origin.row);
        item->setData(kLoadedEndRole, origin.end);
        if (origin.bytes) item->setData(kLoadedBytesRole, *origin.bytes);
    }
    Refreshing = false;
}

void frmObject::changedRows() {
    m_modified = true;
    // A track's count line shows the count Save writes, as points come and go.
    if (ObjectLabelMode == ObjectKind::Track && List1->count() >= kTrackHeaderRows) {
        QListWidgetItem* countRow = List1->item(kTrackHeaderRows - 1);
        const QString count = QString::number(List1->count() - kTrackHeaderRows);
        if (countRow->text() != count) {
            const bool wasRefreshing = Refreshing;
            Refreshing = true;
            countRow->setText(count);
            Refreshing = wasRefreshing;
        }
    }
}

void frmObject::NewLines() {
    const OwnedLoop running(this);
    if (!settleUnsaved()) return;
    replaceRows(NewTrackRows(clock()()));
    Metric = true;
    wsns = false;
    FilePath = objectFolderWithSlash() + QStringLiteral("L1X-line00.plt");
    m_truncatedPath.clear();
    m_textForm = {};
    ObjectLabelMode = ObjectKind::Track;
    m_fileOpen = true;
    addModeFlag() = true;
    m_modified = false;
    updatefile();
    ClearMapOverlays();
}

void frmObject::NewLabels() {
    const OwnedLoop running(this);
    if (!settleUnsaved()) return;
    replaceRows(NewLabelsRows());
    FilePath = objectFolderWithSlash() + QStringLiteral("labels.dat");
    m_truncatedPath.clear();
    m_textForm = {};
    ObjectLabelMode = ObjectKind::Labels;
    m_fileOpen = true;
    addModeFlag() = true;
    m_modified = false;
    updatefile();
    ClearMapOverlays();
}

bool frmObject::Load(const QString& given) {
    const OwnedLoop running(this);
    if (!settleUnsaved()) return false;
    QString path = given;
    if (path.isEmpty())
        path = ShowOpenFileDialog(this, FilePath, QStringLiteral("Object file (PLT DAT)"),
                                  QStringLiteral("*.plt;*.dat"), QStringLiteral("Load object file"), QString());
    if (path.isEmpty()) return false;
    // A long file loads as a task (unless one already runs): Stop, or Esc
    // here, ends it and the editor keeps what it showed.
    std::function<bool(double)> progress;
    if (QFileInfo(path).size() >= kLoadAsTaskBytes && !CommandsWait()) {
        taskState().ProgressTotal = 0;   // the bar takes the share done as it comes
        BeginTask(kLoadObjectFileTask);
        m_loading = true;
        setControlsEnabled(false);
        progress = [](double done) {
            SetProgress(std::max(0.01, done));
            JobYield(false);
            return TaskGoesOn();
        };
    }
    const ObjectLoadResult r = LoadObjectRows(path, progress);
    if (r.stopped) {
        endLoadTask();
        ShowMessage(QStringLiteral("Object file not loaded:\n") + r.problem +
                        QStringLiteral(".\nThe editor keeps what it showed before."),
                    MsgStyle::Exclamation);
        return false;
    }
    FilePath = path;
    programSettings().overlays.ObjectDrive = DirectoryOf(path);
    ObjectLabelMode = r.kind;
    m_modified = false;
    m_truncatedPath.clear();
    m_textForm = r.loaded ? r.text : overlays::ObjectTextForm{};
    if (!r.loaded) {
        replaceRows({});
        FilePath.clear();
        m_fileOpen = false;
        addModeFlag() = false;
        updatefile();
        endLoadTask();
        ShowMessage(QStringLiteral("Object file not loaded:\n") + r.problem, MsgStyle::Exclamation);
        return false;
    }
    Metric = r.metric;
    wsns = false;
    m_fileOpen = true;
    replaceRows(r.rows, r.origins());
    endLoadTask();
    if (r.truncated) {
        m_truncatedPath = QFileInfo(path).absoluteFilePath();
        ShowMessage(r.problem + QStringLiteral(".\nSave the rows under another name: this file is never "
                                               "saved over, so that its other lines are kept."),
                    MsgStyle::Exclamation);
    }
    if (!r.notes.isEmpty()) {
        // Every line left out is named, so that nothing is lost unseen when
        // the file is saved over.
        QStringList shown = r.notes.mid(0, kNotesShown);
        const QString rest = MoreNotesText(shown.size(), r.notes.size(), r.notesMore);
        if (!rest.isEmpty()) shown << rest;
        ShowMessage(QStringLiteral("%1 was loaded with these remarks:\n").arg(FileNameOf(path)) +
                        shown.join(QLatin1Char('\n')),
                    MsgStyle::Exclamation);
    }
    updatefile();
    const int first = FirstDataRow(ObjectLabelMode);
    Refreshing = true;
    if (List1->count() > first) {
        List1->setCurrentRow(first, QItemSelectionModel::ClearAndSelect);
    } else if (ObjectLabelMode == ObjectKind::Track && List1->count() > 0) {
        List1->setCurrentRow(List1->count() - 1, QItemSelectionModel::NoUpdate);
        List1->clearSelection();
    }
    Refreshing = false;
    updatelist();
    return true;
}

QString frmObject::SaveObject(const QString& path) { return writeRows(path, true); }

QString frmObject::writeRows(const QString& path, bool refuseForeignText) {
    QStringList rows;
    std::vector<overlays::ObjectRowOrigin> origins;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* item = List1->item(i);
        rows << item->text();
        overlays::ObjectRowOrigin origin;
        // What follows the row: its line end, blank lines and lines the
        // load could not read (a row added by the user carries such lines
        // once the row after it that carried them is deleted).
        origin.end = item->data(kLoadedEndRole).toByteArray();
        if (const QVariant loaded = item->data(kLoadedTextRole); loaded.isValid()) {
            origin.row = loaded.toString();
            if (const QVariant bytes = item->data(kLoadedBytesRole); bytes.isValid()) origin.bytes = bytes.toByteArray();
        }
        origins.push_back(std::move(origin));
    }
    QStringList refused;
    const QByteArray bytes = ObjectFileBytes(rows, ObjectLabelMode, m_textForm, origins,
                                             refuseForeignText ? &refused : nullptr);
    if (!refused.isEmpty()) {
        for (QString& line : refused) line.prepend(FileNameOf(path) + QStringLiteral(": "));
        return refused.join(QLatin1Char('\n'));
    }
    QString error;
    if (!platform::WriteFileSafely(path, bytes, &error)) return error;
    return QString();
}

bool frmObject::Save(const QString& given) {
    const OwnedLoop running(this);
    // Without a file there are no header lines to write: nothing to save.
    if (!m_fileOpen) return false;
    QString path = given;
    const bool labels = ObjectLabelMode == ObjectKind::Labels;
    if (path.isEmpty())
        path = ShowSaveFileDialog(this, FilePath, labels ? QStringLiteral("Labels file (DAT)")
                                                         : QStringLiteral("Line file (PLT)"),
                                  labels ? QStringLiteral("*.dat") : QStringLiteral("*.plt"),
                                  QStringLiteral("Save object file"),
                                  labels ? QStringLiteral("dat") : QStringLiteral("plt"));
    if (path.isEmpty()) return false;
    if (const QString wrongName = SaveNameProblem(path, ObjectLabelMode); !wrongName.isEmpty()) {
        ShowMessage(QStringLiteral("Object file not saved:\n") + wrongName, MsgStyle::Exclamation);
        return false;
    }
    if (!m_truncatedPath.isEmpty() && QFileInfo(path).absoluteFilePath() == m_truncatedPath) {
        ShowMessage(QStringLiteral("%1 was loaded only in part and is not saved over.\nSave the rows under "
                                   "another name.")
                        .arg(path),
                    MsgStyle::Exclamation);
        return false;
    }
    const QString error = SaveObject(path);
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("Object file not saved:\n") + error, MsgStyle::Exclamation);
        return false;
    }
    FilePath = path;
    programSettings().overlays.ObjectDrive = DirectoryOf(path);
    m_modified = false;
    updatefile();
    return true;
}

void frmObject::Draw() {
    // The drawing yields to events as it goes.
    const OwnedLoop running(this);
    if (List1->count() == 0 || RefusedWhileBusy()) return;
    BeginTask(Task::Draw2DMap);
    ClearMapOverlays();
    frmPic* target = nullptr;
    if (QMdiArea* area = PictureHostArea()) target = AsPictureWindow(area->currentSubWindow());
    state().CurrentPicture = target;
    const QString temp =
        TempFileName(ObjectLabelMode == ObjectKind::Labels ? QStringLiteral("dat") : QStringLiteral("plt"));
    // The copy is read back by this program only: a text its code page
    // lacks is drawn, and refused only when the file itself is saved.
    const QString error = temp.isEmpty() ? QStringLiteral("no temporary file could be made") : writeRows(temp, false);
    // The drawing reads a temporary copy; its messages name the user's file.
    const QString shownName = FileNameOf(FilePath);
    if (error.isEmpty()) DrawObjectFilesOnPicture(target, temp, false, shownName);
    EndTask();
    if (!temp.isEmpty()) QFile::remove(temp);
    if (!error.isEmpty())
        ShowMessage(QStringLiteral("%1 not drawn: its temporary copy could not be written.\n").arg(shownName) + error,
                    MsgStyle::Exclamation);
    ReportObjectFileProblems();
}

// --- Display ----------------------------------------------------------------

void frmObject::setSwatch(QFrame* swatch, std::int32_t colour) {
    swatch->setProperty("colour", colour);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(RgbOfProgramColour(colour)));
    swatch->setPalette(p);
}

std::int32_t frmObject::swatchColour(const QFrame* swatch) const { return swatch->property("colour").toInt(); }

void frmObject::updatefile() {
    Refreshing = true;
    const int rows = List1->count();
    if (ObjectLabelMode == ObjectKind::Labels) {
        EntryCount = std::max(0, rows - 1);
        Label4->hide();
        Text2->hide();
        Label2[2]->setText(QStringLiteral("Text"));
        Frame2->setTitle(QStringLiteral("Position"));
    } else {
        EntryCount = std::max(0, rows - kTrackHeaderRows);
        const QString style = rows > kStyleRow ? List1->item(kStyleRow)->text() : QString();
        setSwatch(Shape1, static_cast<std::int32_t>(LeadingNumber(getprm(style, 3))));
        Shape2->hide();
        Command2->hide();
        Text2->setText(getprm(style, 2).trimmed());
        Label4->show();
        Text2->show();
        Label2[2]->setText(QStringLiteral("Sequence"));
        Label2[3]->setText(QStringLiteral("Elevation") + (Metric ? QStringLiteral("(m)") : QStringLiteral("(')")));
    }
    Frame2->hide();
    Label2[3]->hide();
    Text1[3]->hide();
    // A long name is cut in its middle rather than widening the window; the
    // label's tip holds the whole path.
    const QString name = FileNameOf(FilePath);
    const int room = Label1->contentsRect().width();
    Label1->setText((room > 0 ? Label1->fontMetrics().elidedText(name, Qt::ElideMiddle, room) : name) +
                    QLatin1Char('\n') + QString::number(EntryCount) + QStringLiteral(" entries"));
    Label1->setToolTip(QDir::toNativeSeparators(FilePath));
    mnuSave->setEnabled(m_fileOpen);
    Refreshing = false;
    updatelist();
}

void frmObject::updatelist() {
    Refreshing = true;
    const bool labels = ObjectLabelMode == ObjectKind::Labels;
    Frame1->setTitle(labels ? QStringLiteral("Labels") : QStringLiteral("Lines"));
    if (labels) {
        Label4->hide();
        Text2->hide();
    } else {
        Command1->show();
        Shape1->show();
        Label4->show();
        Text2->show();
        Check1->hide();
    }
    const int first = FirstDataRow(ObjectLabelMode);
    EntryCount = std::max(0, List1->count() - first);
    const int current = List1->currentRow();
    const int selected = static_cast<int>(List1->selectedItems().size());
    const bool dataRow = current >= first && current < List1->count();
    if (selected == 1 && dataRow && List1->item(current)->isSelected()) {
        const QString row = List1->item(current)->text();
        double lat = 0, lon = 0;
        if (labels) {
            const std::int32_t colour = HexToInt(getprm(row, 1).trimmed());
            setSwatch(Shape1, colour);
            const QString back = getprm(row, 6).trimmed();
            if (back.isEmpty()) {
                // No back field: the map boxes the text in the contrast of
                // its colour.
                setSwatch(Shape2, ~colour & 0xFFFFFF);
                Check1->setChecked(false);
            } else if (back != QLatin1String("-1")) {
                setSwatch(Shape2, HexToInt(back));
                Check1->setChecked(false);
            } else {
                Check1->setChecked(true);
            }
            Shape2->show();
            Check1->show();
            Command2->show();
            lat = LeadingNumber(getprm(row, 2));
            lon = LeadingNumber(getprm(row, 3));
            Text1[2]->setText(getprm(row, 4));
            for (int i = 0; i < 3; ++i) {
                Text1[size_t(i)]->show();
                Label2[size_t(i)]->show();
            }
            const int style = static_cast<int>(LeadingNumber(getprm(row, 5)));
            if (style >= 0 && style < int(Option1.size())) Option1[size_t(style)]->setChecked(true);
            Frame1->setTitle(QStringLiteral("Labels #") + QLatin1Char(' ') + QString::number(current));
            Command5->hide();
            Command6->hide();
            Frame2->show();
        } else {
            lat = LeadingNumber(getprm(row, 1));
            lon = LeadingNumber(getprm(row, 2));
            Text1[2]->setText(getprm(row, 3));
            Text1[3]->setText(getprm(row, 4));
            for (int i = 0; i < 4; ++i) {
                Text1[size_t(i)]->show();
                Label2[size_t(i)]->show();
            }
            Frame1->setTitle(QStringLiteral("Lines #") + QLatin1Char(' ') + QString::number(current - 5));
            Command5->show();
            Command6->show();
            Frame2->hide();
        }
        Text1[0]->setText(numberText(lat));
        Text1[1]->setText(numberText(lon));
        Command1->show();
        Command3->show();
        Command4->show();
        Shape1->show();
        ShowCursorPosition(static_cast<float>(lon), static_cast<float>(lat));
        const CoordinateState& cursor = coordinateState();
        for (frmPic* w : PictureWindows()) CenterOnPoint(w, cursor.CursorLon, cursor.CursorLat, true);
    } else {
        for (int i = 0; i < 4; ++i) {
            Label2[size_t(i)]->hide();
            Text1[size_t(i)]->hide();
        }
        Command2->hide();
        Check1->hide();
        Shape2->hide();
        Shape1->hide();
        Frame2->hide();
        if (labels) Command1->hide();
        Command3->setVisible(EntryCount == 0);
        Command5->hide();
        Command6->hide();
    }
    Command4->setVisible(selected >= 1 && dataRow);
    Command3->setText(addModeFlag() ? QStringLiteral("Stop add") : QStringLiteral("Start add"));
    // Points go into a file: without one (before New or Load, or after a
    // load that failed) there is nothing to add to.
    Command3->setEnabled(m_fileOpen);
    if (addModeFlag()) Command3->show();
    Refreshing = false;
}

// --- Editing ----------------------------------------------------------------

void frmObject::SetLine() {
    const int current = List1->currentRow();
    if (Refreshing || ObjectLabelMode != ObjectKind::Track || current < kTrackHeaderRows) return;
    const double lat = ClampTextValue(-kMaxLat_deg, kMaxLat_deg, Text1[0]);
    const double lon = ClampTextValue(-kMaxLon_deg, kMaxLon_deg, Text1[1]);
    const double code = ClampTextValue(0, 1, Text1[2]);
    const double altitude = ClampTextValue(kMinAltitude, kMaxAltitude, Text1[3]);
    List1->item(current)->setText(TrackRowFromValues(lat, lon, code, altitude));
    changedRows();
}

void frmObject::SetLabel() {
    const int current = List1->currentRow();
    if (Refreshing || ObjectLabelMode != ObjectKind::Labels || current < 1) return;
    const double lat = ClampTextValue(-kMaxLat_deg, kMaxLat_deg, Text1[0]);
    const double lon = ClampTextValue(-kMaxLon_deg, kMaxLon_deg, Text1[1]);
    int style = 0;
    for (int i = 1; i < int(Option1.size()); ++i)
        if (Option1[size_t(i)]->isChecked()) {
            style = i;
            break;
        }
    List1->item(current)->setText(LabelRowFromValues(swatchColour(Shape1), lat, lon, Text1[2]->text(), style,
                                                     Check1->isChecked(), swatchColour(Shape2)));
    changedRows();
}

void frmObject::onWidthChanged() {
    if (Refreshing || ObjectLabelMode != ObjectKind::Track || List1->count() <= kStyleRow) return;
    const std::optional<double> typed = ReadNumberBox(kMinWidth_px, kMaxWidth_px, Text2);
    const QString style = List1->item(kStyleRow)->text();
    if (!typed || getprm(style, 1).trimmed() != QLatin1String("0")) return;
    List1->item(kStyleRow)->setText(WithStyleField(style, 2, QString::number(static_cast<int>(*typed))));
    changedRows();
}

void frmObject::onColor() {
    const OwnedLoop running(this);
    const QColor start(RgbOfProgramColour(swatchColour(Shape1)));
    const QColor chosen = ChooseColorDialog(this, start);
    const std::int32_t colour = chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
    setSwatch(Shape1, colour);
    if (ObjectLabelMode == ObjectKind::Labels) {
        SetLabel();
        return;
    }
    if (List1->count() <= kStyleRow) return;
    const QString style = List1->item(kStyleRow)->text();
    if (getprm(style, 1).trimmed() != QLatin1String("0")) return;
    List1->item(kStyleRow)->setText(WithStyleField(style, 3, QString::number(colour)));
    changedRows();
}

void frmObject::onBackColor() {
    const OwnedLoop running(this);
    const QColor start(RgbOfProgramColour(swatchColour(Shape2)));
    const QColor chosen = ChooseColorDialog(this, start);
    setSwatch(Shape2, chosen.red() + 256 * chosen.green() + 65536 * chosen.blue());
    Check1->setChecked(false);
    SetLabel();
}

// --- Rows -------------------------------------------------------------------

void frmObject::StartStopAdd() {
    if (!m_fileOpen) return;
    addModeFlag() = !addModeFlag();
    updatelist();
}

void frmObject::DeleteRows() {
    ClearMapOverlays();
    const int first = FirstDataRow(ObjectLabelMode);
    std::vector<int> rows;
    for (const QListWidgetItem* item : List1->selectedItems()) rows.push_back(List1->row(item));
    std::sort(rows.rbegin(), rows.rend());
    Refreshing = true;
    bool removed = false;
    for (int r : rows)
        if (r >= first) {
            // The lines that followed the row in the file and that the load
            // could not read are the file's still: they stay where they
            // were, after the row before.
            const QByteArray after =
                overlays::LinesAfterLineEnd(List1->item(r)->data(kLoadedEndRole).toByteArray(), m_textForm.form);
            if (!after.isEmpty()) {
                QListWidgetItem* before = List1->item(r - 1);
                QByteArray end = before->data(kLoadedEndRole).toByteArray();
                if (end.isEmpty()) end = m_textForm.lineEnd;
                before->setData(kLoadedEndRole, end + after);
            }
            delete List1->takeItem(r);
            removed = true;
        }
    Refreshing = false;
    if (removed) changedRows();
    updatefile();
}

void frmObject::FindNextSequence() {
    const int current = List1->currentRow();
    Refreshing = true;
    if (current >= 0) List1->item(current)->setSelected(false);
    QStringList rows;
    for (int i = 0; i < List1->count(); ++i) rows << List1->item(i)->text();
    const int next = NextSequenceRow(rows, std::max(kTrackHeaderRows, current + 1));
    if (next >= 0) {
        List1->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    } else {
        List1->clearSelection();
        List1->setCurrentRow(-1);
    }
    Refreshing = false;
    updatelist();
}

void frmObject::putWaypoint() {
    if (isMinimized() || !m_fileOpen) return;
    std::vector<int> selected;
    for (const QListWidgetItem* item : List1->selectedItems()) selected.push_back(List1->row(item));
    const int at = InsertionRow(selected, List1->count(), ObjectLabelMode);
    if (at < 0) return;
    const CoordinateState& cursor = coordinateState();
    QString row;
    if (ObjectLabelMode == ObjectKind::Track) {
        row = TrackPointRow(cursor.CursorLat, cursor.CursorLon, wsns, cursor.CursorElevation, Metric);
        wsns = false;
    } else {
        QStringList rows;
        for (int i = 0; i < List1->count(); ++i) rows << List1->item(i)->text();
        row = NewLabelRow(rows, cursor.CursorLat, cursor.CursorLon);
    }
    // A label copied from the first one is that label moved: it keeps the
    // bytes of the first label's fields (its text in the file's own code
    // page, whatever language this machine reads it in) and only its
    // position is written anew.
    QVariant copiedText, copiedBytes;
    if (ObjectLabelMode == ObjectKind::Labels && List1->count() > 1) {
        copiedText = List1->item(1)->data(kLoadedTextRole);
        copiedBytes = List1->item(1)->data(kLoadedBytesRole);
    }
    Refreshing = true;
    List1->clearSelection();
    List1->insertItem(at, row);
    if (copiedText.isValid() && copiedBytes.isValid()) {
        List1->item(at)->setData(kLoadedTextRole, copiedText);
        List1->item(at)->setData(kLoadedBytesRole, copiedBytes);
    }
    List1->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
    Refreshing = false;
    changedRows();
    updatefile();
}

// --- Window -----------------------------------------------------------------

void frmObject::endLoadTask() {
    if (!m_loading) return;
    m_loading = false;
    setControlsEnabled(true);
    EndTask();
}

void frmObject::setControlsEnabled(bool enabled) {
    // While a load runs the editor takes no command (a New or a second Load
    // would work on rows the load is about to replace); Esc stops the load.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->setEnabled(enabled);
    if (!enabled) setFocus(Qt::OtherFocusReason);
}

void frmObject::closeEvent(QCloseEvent* event) {
    if (m_loading) {
        // The window stays while its load runs: closing it stops the load.
        StopTask();
        event->ignore();
        return;
    }
    // The questions below are this close: a close asked while they wait (the
    // main window minimised) is answered by them, not asked again.
    const OwnedLoop asking(this, OwnedLoop::Kind::Closing);
    addModeFlag() = false;
    if (ShowMessage(QStringLiteral("Close object editor"), MsgStyle::YesNo + MsgStyle::Question) != MsgResult::Yes ||
        !settleUnsaved()) {
        updatelist();
        event->ignore();
        return;
    }
    event->accept();
}

void frmObject::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_loading) StopTask();
        else close();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace overlays {

void ShowObjectEditor(QWidget* owner) {
    frmObject* editor = frmObject::instance();
    if (!editor) {
        editor = new frmObject(owner);
        // In the middle of the free part of the screen, frame and all. The
        // window's size is that of its laid-out controls: the layout is run
        // first (a window never shown is still at its default size, and
        // centring that put the window's corner near the screen's centre).
        editor->ensurePolished();
        if (QLayout* layout = editor->layout()) layout->activate();
        CentreFrameOnScreen(editor);
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
}

} // namespace overlays
