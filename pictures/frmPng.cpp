#include "pictures/frmPng.h"

#include "core/CaptionWidth.h"
#include "core/FormTranslation.h"
#include "core/TextBoxHelpers.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kOpacityMax = 255;
} // namespace

frmPng::frmPng(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPng"));
    setWindowTitle(QStringLiteral("Save picture - Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Check1 = new QCheckBox(QStringLiteral("White is transparent"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label1 = new QLabel(QStringLiteral("Opacity"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Check2 = new QCheckBox(QStringLiteral("Optimization of color pallette"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Check1, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Check2, 2, 0, 1, 2);
    grid->addWidget(Command1, 3, 1);

    TranslateForm(this);
    // Fixed, wide enough for the whole caption in the title bar.
    setFixedSize(std::max(sizeHint().width(), CaptionWidthNeeded(this)), sizeHint().height());
    pictures::PictureState& st = pictures::state();
    // The opacity is taken from the box on every change, also the first.
    // The opacity is whole: "127.6" is refused, not rounded.
    NumberBox::attach(Text1, 0, kOpacityMax)->takeWholeNumbers();
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        pictures::state().PngOpacity = static_cast<std::uint8_t>(std::lround(ClampTextValue(0, kOpacityMax, Text1)));
    });
    SetTextSelectAll(int(st.PngOpacity), Text1);
    Check1->setChecked(st.PngWhiteTransparent);
    Check2->setChecked(st.PngOptimizePalette);
    connect(Check1, &QCheckBox::clicked, this, [](bool on) { pictures::state().PngWhiteTransparent = on; });
    connect(Check2, &QCheckBox::clicked, this, [](bool on) { pictures::state().PngOptimizePalette = on; });
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

namespace pictures {

void ShowPngOptions() {
    frmPng dialog(MainWindowWidget());
    dialog.exec();
}

} // namespace pictures
