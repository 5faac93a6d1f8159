// The antenna lists of the dialogs: omni first, then the folder's files,
// after what the list already holds.
#include "AntennaFixture.h"

#include "antenna/AntennaCombo.h"

#include <QComboBox>

using namespace coverage;
using namespace antennatest;

namespace {

TEST_F(AntennaTest, ComboGetsTheNamesAfterItsOwnItems) {
    write(QStringLiteral("Yagi.ANT"), "0\n");
    write(QStringLiteral("dipole.ant"), "0\n");
    write(QStringLiteral("omni.ant"), "0\n");
    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    FillAntennaCombo(&combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items.append(combo.itemText(i));
    EXPECT_EQ(items, (QStringList{QStringLiteral("kept"), QStringLiteral("omni.ant"), QStringLiteral("dipole.ant"),
                                  QStringLiteral("Yagi.ANT")}));
}

} // namespace
