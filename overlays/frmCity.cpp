#include "overlays/frmCity.h"

#include "coordinates/CoordinateText.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/TaskControl.h"
#include "overlays/CityList.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The list's font: a bold system face of 9.75 points.
constexpr double kListFontSize_pt = 9.75;
} // namespace

frmCity::frmCity(QWidget* parent, const QString& path) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCity"));
    setWindowTitle(QStringLiteral("Cities"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSortingEnabled(true);
    QFont font(QStringLiteral("System"));
    font.setPointSizeF(kListFontSize_pt);
    font.setBold(true);
    List1->setFont(font);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setMinimumSize(320, 300);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumHeight(60);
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
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    connect(Command3, &QPushButton::clicked, this, &frmCity::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    TranslateForm(this);

    TaskCode() = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const overlays::CityList list =
        overlays::ReadCityList(path.isEmpty() ? platform::ProgramFile(QStringLiteral("cities.dat")) : path);
    List1->setUpdatesEnabled(false);
    for (const overlays::CityEntry& e : list.entries) {
        auto* item = new QListWidgetItem(overlays::CityRowText(e));
        item->setData(Qt::UserRole, e.lon_deg);
        item->setData(Qt::UserRole + 1, e.lat_deg);
        item->setData(Qt::UserRole + 2, e.name);
        List1->addItem(item);
    }
    List1->setUpdatesEnabled(true);
    QString count = QStringLiteral("%1 entries").arg(List1->count());
    if (!list.note.isEmpty()) count += QLatin1Char('\n') + list.note;
    if (!list.problem.isEmpty()) count += QLatin1Char('\n') + list.problem;
    Label1->setText(count);
    QApplication::restoreOverrideCursor();
    TaskCode() = 0;
    // A place is chosen when the user selects a row (a click, or the keys
    // that move the selection). Not on the current row alone: the list
    // makes its first row current, unselected, when it takes the focus as
    // the dialog shows, and OK must then leave the centre as it was.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    if (parent) {
        // Centred over the owner at the size it opens with, kept whole on
        // the free part of the screen.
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
        move(place.topLeft());
    }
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
    m_lon = item->data(Qt::UserRole).toFloat();
    m_lat = item->data(Qt::UserRole + 1).toFloat();
    m_name = item->data(Qt::UserRole + 2).toString();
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
