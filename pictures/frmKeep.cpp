/*
 * Asks what becomes of a drawing and stores the answer in the shared picture state as soon as an
 * option is clicked, so OK and the close box merely end the dialog. The constructor builds the
 * controls, preselects the stored choice and then fixes the size; a later title change passes
 * through changeEvent and sizes the window again.
 */
#include "pictures/frmKeep.h"

#include "core/CaptionWidth.h"
#include "core/FormTranslation.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"

#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

frmKeep::frmKeep(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKeep"));
    // A fixed tool window without minimise or maximise box.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    const std::array<QString, 4> captions{QStringLiteral("Keep in actual picture"),
                                          QStringLiteral("Keep in a new picture"), QStringLiteral("Keep volatile"),
                                          QStringLiteral("Do not keep")};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(captions[std::size_t(i)], this);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        column->addWidget(option);
        // clicked fires for the user's click but not for setChecked, so preselecting the stored
        // choice below writes nothing back.
        connect(option, &QRadioButton::clicked, this,
                [i] { pictures::state().KeepChoice = static_cast<std::int16_t>(i); });
        Option1[std::size_t(i)] = option;
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    column->addWidget(Command1, 0, Qt::AlignHCenter);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    TranslateForm(this);
    pictures::RestoreMdiWindow();
    const int choice = pictures::state().KeepChoice;
    // A stored value outside 0..3 would index past Option1, so it leaves all four options
    // unchecked.
    if (choice >= 0 && choice < 4) Option1[std::size_t(choice)]->setChecked(true);
    fitToCaption();
}

// The caption names the drawing ("Keep CADRG in picture ?"): the options
// alone would leave it a stub in the title bar.
void frmKeep::fitToCaption() {
    const QSize options = sizeHint();
    int width_px = std::max(options.width(), CaptionWidthNeeded(this));
    // The screen limits the caption's width but not the options': options of 180 and a caption of
    // 900 pixels give 800 on an 800 pixel screen and 900 on a 1920 pixel one.
    if (const QScreen* s = screen()) width_px = std::min(width_px, std::max(options.width(), s->availableGeometry().width()));
    setFixedSize(width_px, options.height());
}

void frmKeep::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) fitToCaption();
}
