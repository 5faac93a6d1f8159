/*
 * Drives the new-network dialog through its own widgets and checks what reaches the network state
 * and the settings. The fixture first stores known counts and replaces the neighbour hooks,
 * because the dialog reads both while it is being built. Tests then type counts, leave by Escape,
 * the close box or a button, and read the results. Counts and hooks are shared by the whole
 * process, so they are set up again before the next dialog test.
 */
#include "core/Settings.h"
#include "core/ReadableText.h"
#include "network/frmNewNet.h"
#include "network/NetworkModel.h"
#include "tests/network/NetworkTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace network;

namespace {

class NewNetDialog : public networktest::FreshNetwork {
protected:
    void SetUp() override {
        FreshNetwork::SetUp();
        clearCounts();
        // The hooks capture nothing and reach the map area through a static member, so they hold
        // no pointer to a fixture object that is gone after its test.
        neighbours().home = [] { return home; };
        neighbours().setHome = [](const MapArea& a) { home = a; };
        // Plain number formatting makes the label predictable: 45.5 and -73.5 give "lat45.5
        // lon-73.5".
        neighbours().formatLatLonTenths = [](float lat, float lon) {
            return QStringLiteral("lat%1 lon%2").arg(lat).arg(lon);
        };
        home = MapArea{-73.5f, 45.5f, 50};
    }
    void TearDown() override {
        // Counts applied by a test were stored too, so they are put back before the next one opens
        // a dialog.
        clearCounts();
        FreshNetwork::TearDown();
    }
    static void clearCounts() {
        // The counts a first run stores.
        WriteSetting(QStringLiteral("NbNet"), QStringLiteral("25"));
        WriteSetting(QStringLiteral("NbUnit"), QStringLiteral("50"));
        WriteSetting(QStringLiteral("NbSystem"), QStringLiteral("25"));
    }
    static bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }
    static inline MapArea home;
};

TEST_F(NewNetDialog, OpensWithStoredCountsAndTheirEstimate) {
    frmNewNet dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Net initialization"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("25"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("25"));
    EXPECT_EQ(dialog.Label5->text(), QStringLiteral("80K"));
    EXPECT_EQ(dialog.Label6->text(), QStringLiteral("lat45.5 lon-73.5 50.00 Km"));

    // Stored counts are read when a dialog is built, so the new values need a second dialog.
    WriteSetting(QStringLiteral("NbNet"), QStringLiteral("50"));
    WriteSetting(QStringLiteral("NbUnit"), QStringLiteral("2000"));
    WriteSetting(QStringLiteral("NbSystem"), QStringLiteral("2000"));
    frmNewNet large;
    EXPECT_EQ(large.Label5->text(), QStringLiteral("201027K"));
}

TEST_F(NewNetDialog, OutOfRangeOrFractionTextTurnsRed) {
    frmNewNet dialog;
    // A number outside the range turns red, yet the count moves to the nearest limit: 0 gives 1,
    // and 3000 units give 2000.
    dialog.Text1->setText(QStringLiteral("0"));
    EXPECT_TRUE(isRed(dialog.Text1));
    EXPECT_EQ(dialog.netCount(), 1);
    dialog.Text2->setText(QStringLiteral("3000"));
    EXPECT_TRUE(isRed(dialog.Text2));
    EXPECT_EQ(dialog.unitCount(), 2000);
    // A text that is no number stores nothing: the count stays as it was.
    const int systemsBefore = dialog.systemCount();
    dialog.Text3->setText(QStringLiteral("abc"));
    EXPECT_TRUE(isRed(dialog.Text3));
    EXPECT_EQ(dialog.systemCount(), systemsBefore);
    // A count is whole: a fraction is refused, not rounded.
    dialog.Text3->setText(QStringLiteral("12"));
    EXPECT_FALSE(isRed(dialog.Text3));
    EXPECT_EQ(dialog.systemCount(), 12);
    dialog.Text3->setText(QStringLiteral("13.5"));
    EXPECT_TRUE(isRed(dialog.Text3));
    EXPECT_EQ(dialog.systemCount(), 12);
}

// A plain QDialog rejects on Escape; this one must apply the counts and end as Accepted.
TEST_F(NewNetDialog, EscapeAppliesTheCountsShownAsOkDoes) {
    frmNewNet dialog;
    dialog.Text1->setText(QStringLiteral("3"));
    dialog.Text2->setText(QStringLiteral("12"));
    dialog.Text3->setText(QStringLiteral("11"));
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(state().nets.count(), 3);
    EXPECT_EQ(state().units.count(), 12);
    EXPECT_EQ(state().systems.count(), 11);
    EXPECT_EQ(ReadSetting(QStringLiteral("NbNet"), QString()), QStringLiteral("3"));
    EXPECT_EQ(ReadSetting(QStringLiteral("NbUnit"), QString()), QStringLiteral("12"));
    EXPECT_EQ(ReadSetting(QStringLiteral("NbSystem"), QString()), QStringLiteral("11"));
}

TEST_F(NewNetDialog, CloseBoxAndOkApplyTheCountsToo) {
    {
        frmNewNet dialog;
        dialog.Text2->setText(QStringLiteral("15"));
        dialog.show();
        dialog.close();
        EXPECT_EQ(state().units.count(), 15);
    }
    frmNewNet dialog;
    // A value other than 15 is needed, or the check could pass on what the first dialog left
    // behind.
    dialog.Text2->setText(QStringLiteral("16"));
    dialog.show();
    dialog.Command1->click();
    EXPECT_EQ(state().units.count(), 16);
}

TEST_F(NewNetDialog, DefaultAndUseMap) {
    terrain::state().mapHeader.lon = 10.5f;
    terrain::state().mapHeader.lat = 45.25f;
    terrain::state().mapHeader.size = 120;
    frmNewNet dialog;
    dialog.Text1->setText(QStringLiteral("7"));
    dialog.Command2->click();
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("25"));
    EXPECT_EQ(dialog.netCount(), 25);
    // The new area goes through the setHome hook into the static member, and the label is then
    // formatted from it.
    dialog.Command3->click();
    EXPECT_FLOAT_EQ(home.centreLon_deg, 10.5f);
    EXPECT_FLOAT_EQ(home.size_km, 120);
    EXPECT_EQ(dialog.Label6->text(), QStringLiteral("lat45.25 lon10.5 120.00 Km"));
}

} // namespace
