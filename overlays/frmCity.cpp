#include "overlays/frmCity.h"

#include "coordinates/CoordinateText.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/TaskControl.h"
#include "overlays/CityList.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The list's font: a bold system face of 9.75 points.
constexpr double kListFontSize_pt = 9.75;
// A cities.dat this long (some 25 000 places) takes long enough to read that
// the picker opens first and shows its progress; a shorter one is read
// before it shows.
constexpr qint64 kShowWhileReadingBytes = 1024 * 1024;
} // namespace

frmCity::frmCity(QWidget* parent, const QString& path) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCity"));
    setWindowTitle(QStringLiteral("Cities"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Sorted by the reader in one pass (SortCityRows), not by the list.
    List1->setSortingEnabled(false);
    QFont font(QStringLiteral("System"));
    font.setPointSizeF(kListFontSize_pt);
    font.setBold(true);
    List1->setFont(font);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setMinimumSize(320, 300);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumHeight(60);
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
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    if (parent) placeOverOwner(parent);
    load(path.isEmpty() ? platform::ProgramFile(QStringLiteral("cities.dat")) : path);
}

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

void frmCity::load(const QString& path) {
    TaskCode() = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A long file is read with the picker already open: its bar shows how far
    // the reading is, and Cancel (or Esc) stops it with the places read so far.
    const bool longFile = QFileInfo(path).size() >= kShowWhileReadingBytes;
    m_loading = true;
    if (longFile) {
        setWindowModality(Qt::ApplicationModal);
        Command3->setEnabled(false);
        ProgressBar->setVisible(true);
        Label1->setText(QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()));
        show();
        LetWindowsCatchUp();
    }
    overlays::CityProgress progress;
    if (longFile) {
        taskState().ProgressTotal = 0;   // the bar takes the fraction as it comes
        progress = [this](double fraction) {
            ProgressBar->setValue(int(fraction * ProgressBar->maximum()));
            SetProgress(fraction);
            JobYield(false);
            return TaskCode() > 0;
        };
    }
    overlays::CityList list = overlays::ReadCityList(path, progress);
    const QStringList rows = overlays::SortCityRows(list.entries);
    m_entries = std::move(list.entries);
    // The rows come sorted and go in at once; the list must not sort them
    // again, since row i is m_entries[i].
    List1->setUpdatesEnabled(false);
    List1->insertItems(0, rows);
    List1->setUpdatesEnabled(true);
    QString count = QStringLiteral("%1 entries").arg(List1->count());
    if (list.stopped) count += QStringLiteral("\nStopped: only the places read before Stop are listed");
    if (!list.note.isEmpty()) count += QLatin1Char('\n') + list.note;
    if (!list.problem.isEmpty()) count += QLatin1Char('\n') + list.problem;
    Label1->setText(count);
    ProgressBar->setVisible(false);
    Command3->setEnabled(true);
    m_loading = false;
    if (longFile) SetProgress(0);
    QApplication::restoreOverrideCursor();
    TaskCode() = 0;
}

void frmCity::reject() {
    if (m_loading) {
        StopTask();
        return;
    }
    QDialog::reject();
}

void frmCity::List1_Click() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    const QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.front();
    if (!item) {
        // A place unselected (Ctrl+click) is no longer chosen: OK then
        // keeps the centre, whatever was clicked before.
        Label1->clear();
        m_chosen = false;
        return;
    }
    const overlays::CityEntry& e = m_entries[std::size_t(List1->row(item))];
    m_lon = float(e.lon_deg);
    m_lat = float(e.lat_deg);
    m_name = e.name;
    m_chosen = true;
    Label1->setText(m_name + QLatin1Char('\n') + FormatLatDms(m_lat) + QLatin1Char(' ') + FormatLonDms(m_lon) +
                    QLatin1Char('\n') + FormatGridRef(m_lon, m_lat));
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
    frmCity picker(parent);
    return picker.exec() == QDialog::Accepted;
}
} // namespace overlays
