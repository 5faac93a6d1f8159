// Unit conversions and the conversion tool, opened by Shift + mouse release on
// real boxes and from the menu.
#include "core/frmConversion.h"
#include "core/Language.h"
#include "core/UnitConversion.h"
#include "tests/core/ConversionShortcutDriver.h"
#include "tests/core/ModalDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

using testsupport::WhenModal;

namespace {

// ------------------------------------------------------------- engine

struct UnitCase {
    const char* name;
    double (*convert)(double);
    double input, expected, tolerance;
};

class RadioUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(RadioUnits, Convert) {
    const UnitCase& c = GetParam();
    EXPECT_NEAR(c.convert(c.input), c.expected, c.tolerance) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RadioUnits,
    ::testing::Values(
        UnitCase{"1_W_is_30_dBm", units::WattsToDbm, 1, 30, 1e-12},
        UnitCase{"1_mW_is_0_dBm", units::WattsToDbm, 0.001, 0, 1e-12},
        UnitCase{"50_W", units::WattsToDbm, 50, 46.9897, 1e-4},
        UnitCase{"1e-12_W_lowest_power", units::WattsToDbm, 1e-12, -90, 1e-9},
        UnitCase{"40_dBm_is_10_W", units::DbmToWatts, 40, 10, 1e-12},
        UnitCase{"1_uV_is_-107_dBm", units::MicrovoltsToDbm, 1, -107, 1e-12},
        UnitCase{"0.5_uV", units::MicrovoltsToDbm, 0.5, -113.0206, 1e-4},
        UnitCase{"1000_uV", units::MicrovoltsToDbm, 1000, -47, 1e-12},
        UnitCase{"-120_dBm_in_uV", units::DbmToMicrovolts, -120, 0.2239, 1e-4},
        UnitCase{"dipole_is_0_dBd", units::DbiToDbd, 2.15, 0, 1e-12},
        UnitCase{"isotropic_is_-2.15_dBd", units::DbiToDbd, 0, -2.15, 1e-12},
        UnitCase{"6_dBd_is_8.15_dBi", units::DbdToDbi, 6, 8.15, 1e-12}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ConversionKinds, FactorsAndUnits) {
    struct Case {
        int kind;
        const char *caption, *left, *right;
        double leftValue, rightValue;
    };
    for (const Case& c : {Case{0, "Distance", "Miles", "Kilometers", 1, 1.6093},
                          Case{1, "Height", "Feet", "Metres", 100, 30.48},
                          Case{2, "Angle", "Mils", "Degrees", 6400, 360},
                          Case{3, "Loss", "dB/foot", "dB/metre", 1, 3.28084},
                          Case{4, "Distance", "Miles", "Kilometers", 10, 16.093}}) {
        const units::ConversionKindInfo info = units::ConversionKindOf(c.kind);
        EXPECT_EQ(info.caption, QLatin1String(c.caption));
        EXPECT_EQ(info.leftUnit, QLatin1String(c.left));
        EXPECT_EQ(info.rightUnit, QLatin1String(c.right));
        EXPECT_NEAR(c.leftValue * info.factor, c.rightValue, 1e-9) << c.kind;
    }
}

// ----------------------------------------------------------- the tool

class ConversionTool : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ConversionTarget().clear();
        ConversionKind() = 0;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // A dialog of another subsystem with one numeric box.
    struct BoxDialog {
        QDialog dialog;
        QLineEdit* box = new QLineEdit(&dialog);
    };

    static void shiftRelease(QLineEdit* box, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QCoreApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QCoreApplication::sendEvent(box, &release);
    }

    // Lets the queued opening run; returns once the modal tool has closed.
    static void settle() {
        const QDeadlineTimer deadline(200);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(ConversionTool, ShiftClickOnAHeightBoxStartsFromItsValue) {
    BoxDialog owner;
    owner.box->setText(QStringLiteral("100"));
    owner.dialog.show();
    InstallConversionShortcut(owner.box, 1);
    bool shown = false;
    WhenModal<frmConversion>([&](frmConversion* tool) {
        shown = true;
        EXPECT_EQ(tool->parentWidget(), &owner.dialog);
        EXPECT_EQ(tool->Frame1->title(), QStringLiteral("Height"));
        EXPECT_EQ(tool->Label1->text(), QStringLiteral("Feet"));
        EXPECT_EQ(tool->Label2->text(), QStringLiteral("Metres"));
        EXPECT_EQ(tool->Text1->text(), QStringLiteral("328.083989501312"));
        EXPECT_EQ(tool->Text2->text(), QStringLiteral("100"));
        EXPECT_TRUE(tool->Command3->isHidden());   // no "Units" for a box
        // OK after editing only the left box writes the unchanged right box.
        tool->Text1->setText(QStringLiteral("10"));
        tool->Command4->click();
    });
    shiftRelease(owner.box);
    settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(owner.box->text(), QStringLiteral("100"));
}

TEST_F(ConversionTool, ArrowsConvertAndOkWritesTheMetricValue) {
    BoxDialog owner;
    owner.box->setText(QStringLiteral("0"));
    owner.dialog.show();
    InstallConversionShortcut(owner.box, 0);
    WhenModal<frmConversion>([](frmConversion* tool) {
        tool->Text1->setText(QStringLiteral("1"));
        tool->Command1->click();
        EXPECT_EQ(tool->Text2->text(), QStringLiteral("1.6093"));
        tool->Text2->setText(QStringLiteral("16.093"));
        tool->Command2->click();
        EXPECT_EQ(tool->Text1->text(), QStringLiteral("10"));
        tool->Text1->setText(QStringLiteral("not a number"));
        tool->Command1->click();   // the right box stays
        EXPECT_EQ(tool->Text2->text(), QStringLiteral("16.093"));
        tool->Command4->click();
    });
    shiftRelease(owner.box);
    settle();
    EXPECT_EQ(owner.box->text(), QStringLiteral("16.093"));
}

// Under Arabic and Persian the tool reads what it writes: the arrows convert
// the number shown, never 0.
TEST_F(ConversionTool, UnderArabicAndPersianTheArrowsConvertWhatTheBoxesShow) {
    for (const QLocale& language : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran)}) {
        QLocale::setDefault(language);
        BoxDialog owner;
        owner.box->setText(QStringLiteral("100"));
        owner.dialog.show();
        InstallConversionShortcut(owner.box, 1);
        WhenModal<frmConversion>([&language](frmConversion* tool) {
            EXPECT_EQ(tool->Text1->text(), QStringLiteral("328\u066B083989501312")) << language.name().toStdString();
            tool->Command2->click();   // <-- from the 100 m shown on the right
            EXPECT_EQ(tool->Text1->text(), QStringLiteral("328\u066B083989501312"));
            tool->Text1->setText(QStringLiteral("\u0661\u0660"));   // 10 ft in the language's digits
            tool->Command1->click();
            EXPECT_EQ(tool->Text2->text(), QStringLiteral("3\u066B048"));
            tool->Command4->click();
        });
        shiftRelease(owner.box);
        settle();
        EXPECT_EQ(owner.box->text(), QStringLiteral("3\u066B048")) << language.name().toStdString();
    }
}

TEST_F(ConversionTool, CancelAndOtherModifiersLeaveTheBoxAlone) {
    BoxDialog owner;
    owner.box->setText(QStringLiteral("5"));
    owner.dialog.show();
    InstallConversionShortcut(owner.box, 2);
    WhenModal<frmConversion>([](frmConversion* tool) {
        EXPECT_EQ(tool->Frame1->title(), QStringLiteral("Angle"));
        tool->Text2->setText(QStringLiteral("99"));
        tool->Command5->click();
    });
    shiftRelease(owner.box);
    settle();
    EXPECT_EQ(owner.box->text(), QStringLiteral("5"));

    // Shift with Ctrl, or no Shift: no tool.
    shiftRelease(owner.box, Qt::ShiftModifier | Qt::ControlModifier);
    shiftRelease(owner.box, Qt::NoModifier);
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ConversionTool, AGreyedBoxOpensNothingUntilItIsEnabledAgain) {
    BoxDialog owner;
    owner.box->setText(QStringLiteral("5"));
    owner.dialog.show();
    InstallConversionShortcut(owner.box, 1);
    owner.box->setEnabled(false);
    // The release reaches a greyed box's filters all the same.
    EXPECT_FALSE(testsupport::ReleaseMouseOnBox(owner.box).opened);
    EXPECT_EQ(owner.box->text(), QStringLiteral("5"));
    owner.box->setEnabled(true);
    testsupport::ExpectConversionShortcut(owner.box, 1);
}

// Dialogs with their own mouse handlers call the tool directly; a greyed
// box is left alone there too.
TEST_F(ConversionTool, CalledDirectlyOnAGreyedBoxItOpensNothing) {
    BoxDialog owner;
    owner.box->setText(QStringLiteral("5"));
    owner.dialog.show();
    owner.box->setEnabled(false);
    bool opened = false;
    QTimer::singleShot(50, [&opened] {
        if (auto* tool = qobject_cast<frmConversion*>(QApplication::activeModalWidget())) {
            opened = true;
            tool->reject();
        }
    });
    ShowConversionTool(owner.box, 1);
    const QDeadlineTimer settle(100);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(opened);
    EXPECT_EQ(owner.box->text(), QStringLiteral("5"));
}

TEST_F(ConversionTool, BoxThatIsNotANumberKeepsTheLeftBoxAtZero) {
    QLineEdit box(QStringLiteral("abc"));
    WhenModal<frmConversion>([](frmConversion* tool) {
        EXPECT_EQ(tool->Text1->text(), QStringLiteral("0"));
        EXPECT_EQ(tool->Text2->text(), QStringLiteral("abc"));
        tool->reject();
    });
    ShowConversionTool(&box, 1);
}

TEST_F(ConversionTool, FromTheMenuItIsACalculatorCyclingTheUnits) {
    QMainWindow main;
    main.show();
    QPointer<frmConversion> tool = OpenConversionToolFromMenu(&main);
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->isModal());
    EXPECT_FALSE(tool->Command3->isHidden());
    EXPECT_EQ(ConversionKind(), 0);
    EXPECT_EQ(tool->Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(tool->Text2->text(), QStringLiteral("0"));
    QStringList captions{tool->Frame1->title()};
    for (int i = 0; i < 4; ++i) {
        tool->Text1->setText(QStringLiteral("7"));
        tool->Command3->click();
        captions << tool->Frame1->title();
        EXPECT_EQ(tool->Text1->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(captions, QStringList({"Distance", "Height", "Angle", "Loss", "Distance"}));
    EXPECT_EQ(tool->property("Tag").toString(), QStringLiteral("U"));
    tool->Text2->setText(QStringLiteral("42"));
    tool->Command4->click();   // nothing to write into: it only closes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tool.isNull());
}

TEST_F(ConversionTool, MenuToolNeverWritesIntoTheBoxOfAnEarlierDialog) {
    QMainWindow main;
    main.show();
    auto* earlier = new BoxDialog;
    earlier->box->setText(QStringLiteral("100"));
    WhenModal<frmConversion>([](frmConversion* tool) { tool->Command4->click(); });
    ShowConversionTool(earlier->box, 1);

    // The earlier dialog is still open: its box keeps its value.
    QPointer<frmConversion> tool = OpenConversionToolFromMenu(&main);
    EXPECT_EQ(tool->Text2->text(), QStringLiteral("0"));   // the box's value is not offered
    tool->Text2->setText(QStringLiteral("1"));
    tool->Command4->click();
    EXPECT_EQ(earlier->box->text(), QStringLiteral("100"));

    // The earlier dialog is gone: OK must not reach its box.
    delete earlier;
    tool = OpenConversionToolFromMenu(&main);
    tool->Command3->click();
    tool->Text2->setText(QStringLiteral("2"));
    tool->Command4->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tool.isNull());
}

TEST_F(ConversionTool, ShiftClickWhileTheMenuToolShowsReplacesIt) {
    QMainWindow main;
    main.show();
    QPointer<frmConversion> menuTool = OpenConversionToolFromMenu(&main);
    BoxDialog owner;
    owner.box->setText(QStringLiteral("3"));
    owner.dialog.show();
    InstallConversionShortcut(owner.box, 0);
    bool menuToolClosed = false;
    WhenModal<frmConversion>([&](frmConversion* tool) {
        menuToolClosed = !menuTool || !menuTool->isVisible();
        EXPECT_NE(tool, menuTool.data());
        EXPECT_TRUE(tool->isModal());
        EXPECT_EQ(tool->Text2->text(), QStringLiteral("3"));
        tool->reject();
    });
    shiftRelease(owner.box);
    settle();
    EXPECT_TRUE(menuToolClosed);
}

} // namespace
