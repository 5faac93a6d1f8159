#include "network/frmManager.h"

#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "network/NetworkRevision.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace network {

ManagerHooks& managerHooks() {
    static ManagerHooks hooks;
    return hooks;
}

void ShowNetworkManager(QWidget* parent) {
    frmManager window(parent);
    window.exec();
}

} // namespace network

class ManagerArrow : public QWidget {
public:
    explicit ManagerArrow(QWidget* parent) : QWidget(parent) { setFixedSize(40, 16); }
    void setMode(int mode) {
        mode_ = mode;
        setVisible(mode > 0);
        update();
    }
    int mode() const { return mode_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (mode_ <= 0) return;
        QPainter p(this);
        p.setPen(QPen(palette().windowText().color(), 2));
        const int y = height() / 2, left = 2, right = width() - 2;
        p.drawLine(left, y, right, y);
        const int tip = mode_ == 1 ? right : left;
        const int back = mode_ == 1 ? right - 8 : left + 8;
        p.drawLine(back, y - 5, tip, y);
        p.drawLine(back, y + 5, tip, y);
    }

private:
    int mode_ = 0;
};

namespace {

const char* const kOptionCaptions[] = {"Network", "Unit", "System"};

QListWidget* makeList(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(mode);
    return list;
}

} // namespace

frmManager::frmManager(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmManager"));
    setWindowTitle(QStringLiteral("Network manager"));

    Frame1 = new QGroupBox(QStringLiteral("Sort by"), this);
    auto* sortLayout = new QVBoxLayout(Frame1);
    for (int k = 0; k < 3; ++k) {
        Option1[std::size_t(k)] = new QRadioButton(QLatin1String(kOptionCaptions[k]), Frame1);
        Option1[std::size_t(k)]->setObjectName(QStringLiteral("Option1_%1").arg(k));
        sortLayout->addWidget(Option1[std::size_t(k)]);
        connect(Option1[std::size_t(k)], &QRadioButton::clicked, this, [this, k] { onOption(k); });
    }

    Frame4 = new QGroupBox(QStringLiteral("Increase size and preserve data"), this);
    Label3 = new QLabel(QStringLiteral("Networks"), Frame4);
    Label4 = new QLabel(QStringLiteral("Units"), Frame4);
    Label5 = new QLabel(QStringLiteral("Systems"), Frame4);
    Text1 = new QLineEdit(Frame4);
    Text2 = new QLineEdit(Frame4);
    Text3 = new QLineEdit(Frame4);
    Command1 = new QPushButton(QStringLiteral("Apply"), Frame4);
    Command1->setEnabled(false);
    Command1->setDefault(true);
    auto* sizes = new QGridLayout(Frame4);
    QLabel* labels[] = {Label3, Label4, Label5};
    QLineEdit* boxes[] = {Text1, Text2, Text3};
    for (int i = 0; i < 3; ++i) {
        sizes->addWidget(labels[i], i, 0);
        sizes->addWidget(boxes[i], i, 1);
        boxes[i]->setMaximumWidth(80);
        connect(boxes[i], &QLineEdit::textChanged, this, &frmManager::onSizeChanged);
    }
    sizes->addWidget(Command1, 3, 0, 1, 2);

    Frame2 = new QGroupBox(this);
    List3 = makeList(Frame2, "List3", QAbstractItemView::SingleSelection);
    auto* itemsLayout = new QHBoxLayout(Frame2);
    itemsLayout->addWidget(List3);
    auto* pointer = new QLabel(QStringLiteral("\u25B6"), Frame2);   // always points right
    itemsLayout->addWidget(pointer);

    Frame3 = new QGroupBox(this);
    Label1 = new QLabel(Frame3);
    Label2 = new QLabel(Frame3);
    List1 = makeList(Frame3, "List1", QAbstractItemView::ExtendedSelection);
    List2 = makeList(Frame3, "List2", QAbstractItemView::ExtendedSelection);
    m_arrow = new ManagerArrow(Frame3);
    m_arrow->setMode(0);
    auto* assoc = new QGridLayout(Frame3);
    assoc->addWidget(Label1, 0, 0);
    assoc->addWidget(m_arrow, 0, 1, Qt::AlignCenter);
    assoc->addWidget(Label2, 0, 2);
    assoc->addWidget(List1, 1, 0, 1, 2);
    assoc->addWidget(List2, 1, 2);

    const char* names[] = {"Frame1", "Frame2", "Frame3", "Frame4", "Label1", "Label2", "Label3",
                           "Label4", "Label5", "Text1", "Text2", "Text3", "Command1"};
    QWidget* widgets[] = {Frame1, Frame2, Frame3, Frame4, Label1, Label2, Label3,
                          Label4, Label5, Text1, Text2, Text3, Command1};
    for (int i = 0; i < 13; ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto* left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addWidget(Frame4);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(Frame2, 1);
    layout->addWidget(Frame3, 2);

    connect(List3, &QListWidget::itemSelectionChanged, this, &frmManager::onList3);
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { onList(true); });
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] { onList(false); });
    connect(Command1, &QPushButton::clicked, this, &frmManager::GrowNetworkTables);

    TranslateForm(this);
    // At the top of the screen, a little less high than it, centred across.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(std::min(area.width(), 900), std::max(300, area.height() - 40));
        // The frame's top at the free area's top: the title bar stays on it.
        const int frame_width = size().grownBy(ExpectedFrameMargins(this)).width();
        MoveFrameTo(this, QPoint(area.x() + (area.width() - frame_width) / 2, area.y()));
    }
    Option1[0]->setChecked(true);
    onOption(0);
}

void frmManager::dArrow(int mode) { m_arrow->setMode(mode); }
int frmManager::arrowMode() const { return m_arrow->mode(); }

void frmManager::onOption(int k) {
    const network::NetworkState& s = network::state();
    Command1->setEnabled(false);
    SetTextSelectAll(s.nets.count(), Text1);
    SetTextSelectAll(s.units.count(), Text2);
    SetTextSelectAll(s.systems.count(), Text3);
    onSizeChanged();

    Frame2->setTitle(Option1[std::size_t(k)]->text());
    SortMode = network::SortMode(k);
    {
        const QSignalBlocker quiet(List3);
        List3->clear();
        List3->addItems(network::ManagerItemNames(s, SortMode));
    }
    const int heading[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    Label1->setText(Option1[std::size_t(heading[k][0])]->text());
    Label2->setText(Option1[std::size_t(heading[k][1])]->text());

    int item = LastSelection[std::size_t(k)];
    if (item == 0 && k == 0) item = s.CurrentNet;
    const int row = std::max(0, std::min(item - 1, List3->count() - 1));
    if (List3->count() > 0) {
        List3->setCurrentRow(row);
        onList3();   // also when the row was selected already
    }
}

void frmManager::onList3() {
    const int row = List3->currentRow();
    if (row < 0) return;
    const int c = row + 1;
    LastSelection[std::size_t(SortMode)] = c;
    Frame3->setTitle(QStringLiteral("Associations of [") + List3->item(row)->text() + QLatin1Char(']'));
    m_associations = network::AssociationsOf(network::state(), SortMode, c);
    const QSignalBlocker quiet1(List1), quiet2(List2);
    List1->clear();
    List2->clear();
    List1->addItems(m_associations.list1);
    List2->addItems(m_associations.list2);
    dArrow(0);
}

void frmManager::onList(bool fromList1) {
    if (SyncBusy) return;
    SyncBusy = true;
    QListWidget* mine = fromList1 ? List1 : List2;
    QListWidget* other = fromList1 ? List2 : List1;
    const bool single = mine->selectedItems().size() == 1;
    std::vector<bool> rows(std::size_t(other->count()), false);
    if (single) rows = network::AssociatedRows(m_associations, SortMode, fromList1, mine->row(mine->selectedItems()[0]));
    {
        const QSignalBlocker quiet(other);
        for (int j = 0; j < other->count(); ++j) other->item(j)->setSelected(j < int(rows.size()) && rows[std::size_t(j)]);
    }
    dArrow(single ? (fromList1 ? 1 : 2) : 0);
    SyncBusy = false;
}

void frmManager::onSizeChanged() {
    const network::NetworkState& s = network::state();
    auto requested = [](QLineEdit* box, int current, int limit) {
        // The lower limit is the current count, even above the upper one.
        NumberBox::attach(box, current, std::max(current, limit))->takeWholeNumbers();
        return int(std::nearbyint(ClampTextValue(current, std::max(current, limit), box)));
    };
    RequestedNetCount = requested(Text1, s.nets.count(), network::kMaxNets);
    RequestedUnitCount = requested(Text2, s.units.count(), network::kMaxUnits);
    RequestedSystemCount = requested(Text3, s.systems.count(), network::kMaxSystems);
    Command1->setEnabled(RequestedNetCount > s.nets.count() || RequestedUnitCount > s.units.count() ||
                         RequestedSystemCount > s.systems.count());
}

void frmManager::GrowNetworkTables() {
    if (ShowMessage(QStringLiteral("This will destroy all pictures - Continue?"),
                    MsgStyle::YesNo + MsgStyle::Critical) != MsgResult::Yes)
        return;
    network::NetworkState& s = network::state();
    if (RequestedNetCount <= s.nets.count() && RequestedUnitCount <= s.units.count() &&
        RequestedSystemCount <= s.systems.count())
        return;
    // Unsaved pictures are offered for saving first; Cancel changes nothing.
    const network::ManagerHooks& hooks = network::managerHooks();
    if (hooks.saveBeforeClosingPictures && !hooks.saveBeforeClosingPictures()) return;
    if (!network::GrowNetworkTables(s, RequestedNetCount, RequestedUnitCount, RequestedSystemCount)) return;
    if (hooks.closeIndexWindowsAndPictures) hooks.closeIndexWindowsAndPictures();
    // The enlarged network is not on disk yet.
    network::MarkNetworkModified();
    onOption(int(SortMode));
}
