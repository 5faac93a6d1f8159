#include "core/frmConversion.h"

#include "core/AnyNumberBox.h"

#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/TextBoxHelpers.h"
#include "core/UnitConversion.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr std::int16_t kOpenedFromMenu = -1;

QPointer<frmConversion>& currentTool() {
    static QPointer<frmConversion> tool;
    return tool;
}

void closeCurrentTool() {
    if (QPointer<frmConversion> tool = currentTool()) {
        tool->close();
        currentTool().clear();
    }
}

// The number the box holds (a refused text leaves the one before it).
bool readNumber(const QLineEdit* box, double& value) {
    const std::optional<double> v = HeldBoxNumber(box);
    if (v) value = *v;
    return v.has_value();
}

// Opens the tool for its box on a mouse release with Shift alone held. The
// window system hands the release to a greyed box too; the tool itself
// leaves such a box alone.
class ConversionShortcut : public QObject {
public:
    ConversionShortcut(QLineEdit* box, int kind) : QObject(box), m_box(box), m_kind(kind) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type first: a box being destroyed still sends its focus-out
        // through here, when it is no line edit any more to point at.
        if (event->type() == QEvent::MouseButtonRelease && watched == parent() &&
            static_cast<QMouseEvent*>(event)->modifiers() == Qt::ShiftModifier) {
            // After the box has finished with the release.
            QTimer::singleShot(0, m_box, [box = m_box, kind = m_kind] {
                if (box) ShowConversionTool(box, kind);
            });
        }
        return false;
    }

private:
    QPointer<QLineEdit> m_box;
    int m_kind;
};

} // namespace

std::int16_t& ConversionKind() {
    static std::int16_t kind = 0;
    return kind;
}

QPointer<QLineEdit>& ConversionTarget() {
    static QPointer<QLineEdit> target;
    return target;
}

// A greyed box is never converted: the tool would write into a value the
// user cannot edit. The dialogs that call this from their own mouse
// handlers rely on that as much as the shortcut does.
void ShowConversionTool(QLineEdit* box) {
    if (box && !box->isEnabled()) return;
    ConversionTarget() = box;
    closeCurrentTool();
    QPointer<frmConversion> tool = new frmConversion(box ? box->window() : nullptr);
    currentTool() = tool;
    tool->exec();
    delete tool.data();
}

void ShowConversionTool(QLineEdit* box, int kind) {
    ConversionKind() = static_cast<std::int16_t>(kind);
    ShowConversionTool(box);
}

frmConversion* OpenConversionToolFromMenu(QWidget* mainWindow) {
    // The free-standing tool has no box: OK must not write into the box of
    // an earlier Shift-click, whose dialog may be gone.
    ConversionKind() = kOpenedFromMenu;
    ConversionTarget().clear();
    closeCurrentTool();
    auto* tool = new frmConversion(mainWindow);
    tool->setAttribute(Qt::WA_DeleteOnClose);
    currentTool() = tool;
    tool->show();
    return tool;
}

void InstallConversionShortcut(QLineEdit* box, int kind) {
    if (box) box->installEventFilter(new ConversionShortcut(box, kind));
}

frmConversion::frmConversion(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_target(ConversionTarget()) {
    setObjectName(QStringLiteral("frmConversion"));
    setWindowTitle(EditionText("Conversion tool", "0053007400720075006D0065006E0074006F00200064006900200063006F006E00760065007200730069006F006E0065"));

    Frame1 = new QGroupBox(this);
    Text1 = new QLineEdit(QStringLiteral("0"), Frame1);
    Text2 = new QLineEdit(QStringLiteral("0"), Frame1);
    // Any number: the boxes only convert, red while their text is not one.
    for (QLineEdit* box : {Text1, Text2}) {
        BindNumberBox(box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        DeclareAnyNumberBox(box);
    }
    Label1 = new QLabel(Frame1);
    Label2 = new QLabel(Frame1);
    Command1 = new QPushButton(QStringLiteral("-->"), Frame1);
    Command2 = new QPushButton(QStringLiteral("<--"), Frame1);
    Command4 = new QPushButton(EditionText("OK", ""), this);
    Command5 = new QPushButton(EditionText("Cancel", "0041006E006E0075006C006C0061"), this);
    Command3 = new QPushButton(EditionText("Units", "0055006E0069007400E0"), this);
    const std::pair<QObject*, const char*> names[] = {
        {Frame1, "Frame1"},     {Text1, "Text1"},       {Text2, "Text2"},       {Label1, "Label1"},
        {Label2, "Label2"},     {Command1, "Command1"}, {Command2, "Command2"}, {Command3, "Command3"},
        {Command4, "Command4"}, {Command5, "Command5"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* frameLayout = new QGridLayout(Frame1);
    frameLayout->addWidget(Text1, 0, 0);
    frameLayout->addWidget(Label1, 1, 0);
    frameLayout->addWidget(Command1, 0, 1);
    frameLayout->addWidget(Command2, 1, 1);
    frameLayout->addWidget(Text2, 0, 2);
    frameLayout->addWidget(Label2, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command4);
    buttons->addWidget(Command5);
    buttons->addWidget(Command3);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Command4->setDefault(true);
    Command3->hide();
    connect(Command1, &QPushButton::clicked, this, &frmConversion::convertToMetric);
    connect(Command2, &QPushButton::clicked, this, &frmConversion::convertFromMetric);
    connect(Command3, &QPushButton::clicked, this, &frmConversion::nextUnits);
    connect(Command4, &QPushButton::clicked, this, &frmConversion::writeBack);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    loadKind();
}

void frmConversion::loadKind() {
    TranslateForm(this);   // once: a translated window is left alone
    if (ConversionKind() == kOpenedFromMenu) {
        Command3->show();
        ConversionKind() = 0;
    }
    SetTextSelectAll(0, Text1);
    SetTextSelectAll(0, Text2);
    const units::ConversionKindInfo info = units::ConversionKindOf(ConversionKind());
    SetControlCaption(Frame1, info.caption);
    Label1->setText(info.leftUnit);
    Label2->setText(info.rightUnit);
    m_factor = info.factor;
    const QLineEdit* target = m_target;
    if (!target) return;
    double value = 0;
    if (readNumber(target, value)) SetTextSelectAll(units::FormatConverted(value / m_factor), Text1);
    SetTextSelectAll(target->text(), Text2);
}

void frmConversion::convertToMetric() {
    double value = 0;
    if (readNumber(Text1, value)) Text2->setText(units::FormatConverted(value * m_factor));
}

void frmConversion::convertFromMetric() {
    double value = 0;
    if (readNumber(Text2, value)) Text1->setText(units::FormatConverted(value / m_factor));
}

void frmConversion::nextUnits() {
    ConversionKind() = static_cast<std::int16_t>((ConversionKind() + 1) % units::kConversionKindCount);
    Text1->setText(QStringLiteral("0"));
    Text2->setText(QStringLiteral("0"));
    loadKind();
}

void frmConversion::writeBack() {
    // The right box as it stands: only the arrow buttons convert.
    if (QLineEdit* target = m_target) target->setText(Text2->text());
    accept();
}
