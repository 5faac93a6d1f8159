#include "pictures/frmRotate.h"

#include "core/AnyNumberBox.h"
#include "core/CaptionWidth.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/TextBoxHelpers.h"
#include "pictures/DerivedPictureCommands.h"
#include "pictures/DerivedPictures.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>
#include <utility>

namespace pictures {

namespace {
constexpr std::pair<double, double> kAnyNumber{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
} // namespace

frmRotate::frmRotate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRotate"));
    setWindowTitle(QStringLiteral("Rotate/Stretch (into a new picture)"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    runDraw = [](float angle, float stretch) { RotateStretchPicture(angle, stretch); };

    Label1 = new QLabel(QStringLiteral("Rotation (clockwise)"), this);
    Text1 = new QLineEdit(QStringLiteral("0"), this);
    Label2 = new QLabel(QStringLiteral("Stretch factor"), this);
    Text2 = new QLineEdit(QStringLiteral("1"), this);
    // Any angle turns the picture; the stretch is judged when drawing.
    for (QLineEdit* box : {Text1, Text2}) {
        BindNumberBox(box, kAnyNumber.first, kAnyNumber.second);
        DeclareAnyNumberBox(box);
    }
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {{Label1, "Label1"}, {Text1, "Text1"}, {Label2, "Label2"},
                                                      {Text2, "Text2"},   {Command1, "Command1"}, {Command2, "Command2"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    TranslateForm(this);
    Label1->setText(Label1->text() + QStringLiteral("(") + DegreeSign() + QStringLiteral(")"));

    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    setMinimumWidth(CaptionWidthNeeded(this));   // the whole caption in the title bar
}

void frmRotate::draw() {
    // Numbers as the user writes them, "." or ","; a box whose text is not
    // one number (red) draws nothing until it is mended.
    if (!ReadNumberBox(kAnyNumber.first, kAnyNumber.second, Text1) ||
        !ReadNumberBox(kAnyNumber.first, kAnyNumber.second, Text2))
        return;
    const RotateStretchRequest r = ReadRotateStretch(Text1->text(), Text2->text(), QLocale());
    hide();
    accept();
    if (r.draw && runDraw) runDraw(r.angle_deg, r.stretch);
}

void OpenRotateStretch(QWidget* owner) {
    if (!AsPictureWindow(MainActiveChild())) return;
    frmRotate dialog(owner);
    dialog.exec();
}

} // namespace pictures
