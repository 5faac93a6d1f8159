#include "coordinates/frmCoor.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/GridSystems.h"
#include "core/FormTranslation.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmCoor::frmCoor(QWidget* parent, const QString& statusBarCaption) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCoor"));
    setWindowTitle(QStringLiteral("Coordinates options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* systems = new QVBoxLayout(Frame1);
    const std::array<QString, 4> systemCaptions{QStringLiteral("QRA"), QStringLiteral("UTM"),
                                                QStringLiteral("MGRS"), QStringLiteral("GEOSYS.DAT")};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(systemCaptions[std::size_t(i)], Frame1);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        systems->addWidget(option);
        connect(option, &QRadioButton::clicked, this, [this, i] { optionClicked(i); });
        Option1[std::size_t(i)] = option;
    }

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* fields = new QVBoxLayout(Frame2);
    const std::array<QString, 5> fieldCaptions{QStringLiteral("LAT-LON"), QString(), QStringLiteral("X Y"),
                                               QStringLiteral("Elevation"), QStringLiteral("Land cover")};
    for (int i = 0; i < 5; ++i) {
        auto* check = new QCheckBox(fieldCaptions[std::size_t(i)], Frame2);
        check->setObjectName(QStringLiteral("Check1_%1").arg(i));
        fields->addWidget(check);
        Check1[std::size_t(i)] = check;
    }

    Command1 = new QPushButton(QStringLiteral("Apply"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmCoor::apply);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    frames->addLayout(buttons);
    setLayout(frames);
    frames->setSizeConstraint(QLayout::SetFixedSize);

    TranslateForm(this);
    SetControlCaption(Frame2, statusBarCaption);

    // The option of the system in use; a grid definition file shows as the
    // last one.
    const CoordinateState& st = coordinateState();
    int selected = 3;
    for (int i = 0; i < 3; ++i)
        if (st.GridSystem == systemCaptions[std::size_t(i)]) selected = i;
    Option1[std::size_t(selected)]->setChecked(true);
    optionClicked(selected);
    for (int i = 0; i < 5; ++i) Check1[std::size_t(i)]->setChecked((st.CursLabel & (1 << i)) != 0);
}

void frmCoor::optionClicked(int index) {
    ChosenGridSystem = GetControlCaption(Option1[std::size_t(index)]);
    SetControlCaption(Check1[1], ChosenGridSystem);
}

void frmCoor::apply() {
    if (!ChosenGridSystem.isEmpty()) SetGridSystem(ChosenGridSystem);
    WriteSetting(QStringLiteral("Coor"), ChosenGridSystem);
    std::int16_t fields = CursorField::Marker;
    for (int i = 0; i < 5; ++i)
        if (Check1[std::size_t(i)]->isChecked()) fields = std::int16_t(fields | (1 << i));
    coordinateState().CursLabel = fields;
    WriteSettingInt(QStringLiteral("CursLabel"), fields);
    accept();
}
