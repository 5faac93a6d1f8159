#include "overlays/frmCity.h"

#include "coordinates/CoordinateText.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/LoopGate.h"
#include "core/TaskControl.h"
#include "overlays/CityList.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// The list's font: a bold system face of 9.75 points.
constexpr double kListFontSize_pt = 9.75;
// A cities.dat this long (some 25 000 places) takes long enough to read that
// the picker opens first and shows its progress; a shorter one is read
// before it shows.
constexpr qint64 kShowWhileReadingBytes = 1024 * 1024;
// Characters of a name the list and the details show: far more than a row
// holds, and a bound on what is measured and painted, so that a name of
// millions of characters costs what a short one does.
constexpr qsizetype kShownNameChars = 256;
// Shares of the bar: the reading, then the sorting; the listing fills the rest.
constexpr double kReadingShare = 0.7;
constexpr double kSortingShare = 0.25;

QString shownName(QStringView name) {
    if (name.size() <= kShownNameChars) return name.toString();
    return name.first(kShownNameChars).toString() + QChar(0x2026);
}

std::function<void(frmCity&, frmCity::Phase)>& phaseHook() {
    static std::function<void(frmCity&, frmCity::Phase)> hook;
    return hook;
}
} // namespace

// The places as list rows, made only for the rows the view asks for.
class CityListModel : public QAbstractListModel {
public:
    CityListModel(const overlays::CityTable& places, QObject* parent) : QAbstractListModel(parent), m_places(places) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_places.count());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_places.count() || role != Qt::DisplayRole) return QVariant();
        return shownName(m_places.name(index.row()));
    }
    // A typed letter (the list's search for the rows that begin with what
    // was typed, from the current row on and round again) finds its row in
    // the sorted places at once, the same row a look at every row in turn
    // finds: a walk over five million rows holds the window for seconds.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override {
        if (role != Qt::DisplayRole || hits != 1 || flags != (Qt::MatchStartsWith | Qt::MatchWrap) ||
            !start.isValid() || start.model() != this || start.column() != 0)
            return QAbstractListModel::match(start, role, value, hits, flags);
        const qsizetype row = overlays::FindCityPrefix(m_places, value.toString(), start.row(), kShownNameChars);
        if (row < 0) return {};
        return {index(int(row))};
    }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    const overlays::CityTable& m_places;
};


frmCity::frmCity(QWidget* parent, const QString& path) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCity"));
    setWindowTitle(QStringLiteral("Cities"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Every row one line of one font: the view measures one row, not five
    // million, and places none of them.
    List1 = new UniformRowList(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setTextElideMode(Qt::ElideRight);
    QFont font(QStringLiteral("System"));
    font.setPointSizeF(kListFontSize_pt);
    font.setBold(true);
    List1->setFont(font);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setMinimumSize(320, 300);
    m_model = new CityListModel(m_places, this);
    List1->setModel(m_model);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumHeight(60);
    // The details never widen the picker, whatever the name; a note or a
    // file's problem longer than a line wraps (the picker grows in height
    // for it) rather than being cut off unread.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    ProgressBar->setVisible(false);
    Command3 = new QPushButton(QStringLiteral("OK"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setDefault(true);
    Command4 = new QPushButton(QStringLiteral("Cancel"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addWidget(ProgressBar);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    connect(Command3, &QPushButton::clicked, this, &frmCity::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmCity::reject);
    TranslateForm(this);

    // A place is chosen when the user selects a row (a click, or the keys
    // that move the selection). Not on the current row alone: the list
    // makes its first row current, unselected, when it takes the focus as
    // the dialog shows, and OK must then leave the centre as it was.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { List1_Click(); });
    if (parent) placeOverOwner(parent);
    load(path.isEmpty() ? platform::ProgramFile(QStringLiteral("cities.dat")) : path);
}

frmCity::~frmCity() { letGo(); }

void frmCity::setPhaseHook(std::function<void(frmCity&, Phase)> hook) { phaseHook() = std::move(hook); }

void frmCity::placeOverOwner(QWidget* parent) {
    // Centred over the owner at the size it opens with, kept whole on the
    // free part of the screen.
    adjustSize();
    QRect place(QPoint(), size().grownBy(ExpectedFrameMargins(this)));
    place.moveCenter(parent->geometry().center());
    if (const QScreen* screen = parent->screen()) {
        const QRect free = screen->availableGeometry();
        place.moveRight(std::min(place.right(), free.right()));
        place.moveBottom(std::min(place.bottom(), free.bottom()));
        place.moveLeft(std::max(place.left(), free.left()));
        place.moveTop(std::max(place.top(), free.top()));
    }
    MoveFrameTo(this, place.topLeft());
}

bool frmCity::enter(Phase phase) {
    if (phaseHook()) phaseHook()(*this, phase);
    return !m_stopAsked && !m_cancelAsked;
}

void frmCity::load(const QString& path) {
    std::optional<StoppableLoop> loading(std::in_place);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A long file is read with the picker already open: its bar shows how far
    // the reading and the sorting are, and Cancel (or Esc) acts in each.
    const QString fileName = QFileInfo(path).fileName();
    const bool longFile = QFileInfo(path).size() >= kShowWhileReadingBytes;
    m_loading = true;
    if (longFile) {
        setWindowModality(Qt::ApplicationModal);
        Command3->setEnabled(false);
        ProgressBar->setVisible(true);
        Label1->setText(QStringLiteral("Reading %1...").arg(fileName));
        show();
        LetWindowsCatchUp();
    }
    // The bar from `from` to `from + share` of its length; false once Cancel
    // was pressed or a Stop came from outside. A
    // short file is read and sorted before the picker shows: nothing to
    // show, nothing to stop.
    auto progressOver = [this, longFile, &loading](double from, double share) -> overlays::CityProgress {
        if (!longFile) return {};
        return [this, from, share, &loading](double fraction) {
            if (StopAsked()) {
                m_stopAsked = true;
                loading->StopHeard();
            }
            ProgressBar->setValue(int((from + share * fraction) * ProgressBar->maximum()));
            SetProgress(from + share * fraction);
            JobYield(false);
            return !m_stopAsked && !m_cancelAsked;
        };
    };
    if (longFile) taskState().ProgressTotal = 0;   // the bar takes the fraction as it comes

    // Reading: Cancel closes the picker; a Stop from outside ends the
    // reading and the places read so far are listed.
    bool open = enter(Phase::Reading);
    overlays::CityList list;
    if (open) list = overlays::ReadCityList(path, progressOver(0, kReadingShare));
    open = !m_cancelAsked;
    m_stopAsked = false;
    // Sorting, filling and showing: Cancel, or a Stop, closes the picker.
    if (open) open = enter(Phase::Sorting);
    if (open) {
        if (longFile) Label1->setText(QStringLiteral("Sorting %1 places...").arg(list.entries.count()));
        open = overlays::SortCities(list.entries, progressOver(kReadingShare, kSortingShare));
    }
    if (open) open = enter(Phase::Filling);
    if (open) {
        if (longFile) Label1->setText(QStringLiteral("Listing %1 places...").arg(list.entries.count()));
        // The view places no row: filling it takes no time however long
        // the list. The bar comes to its end and a Cancel pressed meanwhile
        // is heard before the list shows.
        m_model->beginReset();
        m_places = std::move(list.entries);
        m_model->endReset();
        if (longFile) open = progressOver(kReadingShare + kSortingShare, 1 - kReadingShare - kSortingShare)(1.0);
    }
    if (open) {
        QString count = QStringLiteral("%1 entries").arg(m_places.count());
        if (list.stopped) count += QStringLiteral("\nStopped: only the places read before Stop are listed");
        if (!list.note.isEmpty()) count += QLatin1Char('\n') + list.note;
        if (!list.problem.isEmpty()) count += QLatin1Char('\n') + list.problem;
        Label1->setText(count);
        ProgressBar->setVisible(false);
        Command3->setEnabled(true);
        open = enter(Phase::Showing);
    }
    if (open && longFile) {
        // The filled list drawn before the picker counts as open: what the
        // user sees first is the list, not a frozen bar.
        List1->viewport()->repaint();
        LetWindowsCatchUp();
        open = !m_stopAsked && !m_cancelAsked;
    }
    m_loading = false;
    m_stopAsked = false;
    m_cancelAsked = false;
    if (longFile) {
        // The picker shows its progress outside a task: EndTask does not put
        // the panel's word back, so it is done here and no percentage stays.
        emit TaskNotifier::instance().progressLabelChanged(EditionText("Ready", "00500072006F006E0074006F"));
        SetProgress(0);
    }
    QApplication::restoreOverrideCursor();
    loading.reset();
    if (!open) {
        // Cancel before the list was ever usable: the picker closes with
        // nothing chosen, and what was read is let go at once.
        // The picker goes from the screen first: handing back hundreds of
        // megabytes takes a moment of its own.
        m_cancelled = true;
        setResult(QDialog::Rejected);
        hide();
        list.entries.clear();
        letGo();
    }
}

void frmCity::letGo() {
    // What was chosen stays chosen: the list going is no unselecting.
    const QSignalBlocker quiet(List1->selectionModel());
    if (m_model) m_model->beginReset();
    m_places.clear();
    if (m_model) m_model->endReset();
#if defined(__GLIBC__)
    // Millions of small strings made while reading leave the heap full of
    // free pieces the C library keeps; hand them back to the system.
    malloc_trim(0);
#endif
}

void frmCity::reject() {
    if (m_loading) {
        // The step under way notices it at its next report and the picker
        // closes then.
        m_cancelAsked = true;
        return;
    }
    QDialog::reject();
}

void frmCity::done(int result) {
    // OK is live once the list shows, a moment before the picker waits for
    // the user: a click then closes it, and the answer stands.
    if (m_loading) m_answeredWhileOpening = true;
    QDialog::done(result);
    // The list is not needed once the picker closes: its memory goes back
    // now, not when the owner gets round to deleting the window.
    letGo();
}

int frmCity::count() const { return int(m_places.count()); }

QString frmCity::rowText(int row) const { return overlays::CityRowText(m_places[row]); }

QString frmCity::shownText(int row) const { return m_model->data(m_model->index(row), Qt::DisplayRole).toString(); }

void frmCity::selectRow(int row) {
    List1->setCurrentIndex(m_model->index(row));
    List1->selectionModel()->select(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

void frmCity::List1_Click() {
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.front().row() >= m_places.count()) {
        // A place unselected (Ctrl+click) is no longer chosen: OK then
        // keeps the centre, whatever was clicked before.
        Label1->clear();
        m_chosen = false;
        return;
    }
    const qsizetype row = selected.front().row();
    m_lon = float(m_places.lon_deg(row));
    m_lat = float(m_places.lat_deg(row));
    m_name = m_places.name(row).toString();
    m_chosen = true;
    Label1->setText(shownName(m_name) + QLatin1Char('\n') + FormatLatDms(m_lat) + QLatin1Char(' ') +
                    FormatLonDms(m_lon) + QLatin1Char('\n') + FormatGridRef(m_lon, m_lat));
}

void frmCity::Command3_Click() {
    if (m_chosen) {
        terrain::state().pendingMapHeader.lon = m_lon;
        terrain::state().pendingMapHeader.lat = m_lat;
        accept();
    } else {
        reject();
    }
}

namespace overlays {
bool SelectCity(QWidget* parent) {
    // The picker reads, then waits for the user, in loops of its own: its
    // owner is not closed under it (core/LoopGate.h). Taken before the picker
    // is made, so that the picker goes before its owner may.
    const OwnedLoop running(parent);
    frmCity picker(parent);
    if (picker.cancelled()) return false;
    if (picker.answeredWhileOpening()) return picker.result() == QDialog::Accepted;
    return picker.exec() == QDialog::Accepted;
}
} // namespace overlays
