#include "network/frmNewNet.h"

#include "core/ArgText.h"
#include "core/FormTranslation.h"
#include "core/NumberText.h"
#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "network/NewNetwork.h"
#include "terrain/MapState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMinNets = 1;

// The label colour of the home area.
const QColor kHomeTextColor(0, 128, 0);

int roundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// A stored count, as the dialog shows it first; one edited by hand out of
// the dialog's range is the default.
int storedCount(const char* key, int defaultCount, int low, int high) {
    return ReadSettingInt(QLatin1String(key), defaultCount, low, high);
}

QString homePositionText(const network::MapArea& home) {
    const network::Neighbours& hooks = network::neighbours();
    if (hooks.formatLatLonTenths) return hooks.formatLatLonTenths(home.centreLat_deg, home.centreLon_deg);
    return QStringLiteral("%1 %2").arg(ArgText(home.centreLat_deg, 0, 'f', 5), ArgText(home.centreLon_deg, 0, 'f', 5));
}

} // namespace

frmNewNet::frmNewNet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNewNet"));
    setWindowTitle(QStringLiteral("New Net initialization"));

    Label1 = new QLabel(QStringLiteral("Number of networks"), this);
    Label2 = new QLabel(QStringLiteral("Number of units"), this);
    Label3 = new QLabel(QStringLiteral("Number of systems"), this);
    Label4 = new QLabel(QStringLiteral("Estimated memory needed"), this);
    Label5 = new QLabel(this);
    Label5->setFrameShape(QFrame::Box);
    Label6 = new QLabel(this);
    ShowTextInColour(Label6, kHomeTextColor);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Default"), this);
    Command3 = new QPushButton(QStringLiteral("Use map"), this);
    Command1->setDefault(true);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Text1",
                           "Text2", "Text3", "Command1", "Command2", "Command3"};
    QWidget* widgets[] = {Label1, Label2, Label3, Label4, Label5, Label6, Text1,
                          Text2, Text3, Command1, Command2, Command3};
    for (int i = 0; i < 12; ++i) widgets[i]->setObjectName(QLatin1String(names[i]));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Text3, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Label5, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TranslateForm(this);

    // Counts are whole: "10.5" is refused, not rounded.
    NumberBox::attach(Text1, kMinNets, network::kMaxNets)->takeWholeNumbers();
    NumberBox::attach(Text2, network::kMinDialogUnits, network::kMaxUnits)->takeWholeNumbers();
    NumberBox::attach(Text3, network::kMinDialogSystems, network::kMaxSystems)->takeWholeNumbers();
    connect(Text1, &QLineEdit::textChanged, this,
            [this] { onCountChanged(Text1, kMinNets, network::kMaxNets, m_nets); });
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        onCountChanged(Text2, network::kMinDialogUnits, network::kMaxUnits, m_units);
    });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        onCountChanged(Text3, network::kMinDialogSystems, network::kMaxSystems, m_systems);
    });
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &frmNewNet::onDefault);
    connect(Command3, &QPushButton::clicked, this, &frmNewNet::onUseMap);

    SetTextSelectAll(storedCount("NbNet", network::kDefaultNets, kMinNets, network::kMaxNets), Text1);
    SetTextSelectAll(storedCount("NbUnit", network::kDefaultUnits, network::kMinDialogUnits, network::kMaxUnits), Text2);
    SetTextSelectAll(storedCount("NbSystem", network::kDefaultSystems, network::kMinDialogSystems, network::kMaxSystems), Text3);
    NewNetUpdateInfo();
}

void frmNewNet::onCountChanged(QLineEdit* box, int low, int high, int& count) {
    count = roundHalfEven(ClampTextValue(low, high, box));
    NewNetUpdateInfo();
}

void frmNewNet::onDefault() {
    Text1->setText(QString::number(network::kDefaultNets));
    Text2->setText(QString::number(network::kDefaultUnits));
    Text3->setText(QString::number(network::kDefaultSystems));
}

void frmNewNet::onUseMap() {
    const terrain::MapHeader& map = terrain::state().mapHeader;
    network::SetHomeArea(network::MapArea{map.lon, map.lat, map.size});
    NewNetUpdateInfo();
}

void frmNewNet::NewNetUpdateInfo() {
    const std::int32_t bytes = network::NewNetMemoryEstimate(m_nets, m_units, m_systems);
    Label5->setText(FormatNumber(std::nearbyint(bytes / 1000.0), QStringLiteral("0K")));
    const network::MapArea home = network::HomeArea();
    Label6->setText(homePositionText(home) + QLatin1Char(' ') +
                    FormatNumber(home.size_km, QStringLiteral("0.00")) + QStringLiteral(" Km"));
}

void frmNewNet::done(int result) {
    // Every way out applies the counts shown: there is no cancelling here.
    if (!m_applied) {
        m_applied = true;
        network::ReDimNetwork(static_cast<std::int16_t>(m_nets), static_cast<std::int16_t>(m_units),
                              static_cast<std::int16_t>(m_systems));
        WriteSetting(QStringLiteral("NbNet"), QString::number(m_nets));
        WriteSetting(QStringLiteral("NbUnit"), QString::number(m_units));
        WriteSetting(QStringLiteral("NbSystem"), QString::number(m_systems));
    }
    QDialog::done(result == Rejected ? Accepted : result);
}
