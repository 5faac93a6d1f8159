#include "mainwindow/UnitIcons.h"

#include "vltdecode/PictureDecoder.h"

#include "tests/support/TestSupport.h"

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

// An icon file written by the image library, filled with one colour.
void writeIcon(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QImageWriter writer(path, "ico");
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

class UnitIconFolder : public ::testing::Test {
protected:
    void TearDown() override { UnitIcons().resize(kBuiltInUnitIcons); }
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(UnitIconFolder, BuiltInIconsFillTheFirstSlots) {
    ASSERT_GE(UnitIcons().size(), static_cast<std::size_t>(kBuiltInUnitIcons));
    for (int i = 0; i < kBuiltInUnitIcons; ++i) {
        EXPECT_FALSE(UnitIcons()[i].isNull()) << i;
        EXPECT_TRUE(IsUsableUnitIconSize(UnitIcons()[i].size())) << i;
    }
}

TEST_F(UnitIconFolder, OnlyPicturesOf16To32PixelsAreKeptInNameOrder) {
    writeIcon(file("a_small.ico"), QSize(16, 16), Qt::red);
    writeIcon(file("b_huge.ico"), QSize(48, 48), Qt::green);     // too large
    writeIcon(file("C_tiny.ico"), QSize(8, 8), Qt::green);       // too small
    testsupport::WriteFile(file("d_text.ico"), "not a picture"); // no picture at all
    writeIcon(file("e_large.ico"), QSize(32, 32), Qt::blue);
    writeIcon(file("f_odd.ico"), QSize(24, 20), Qt::yellow);
    testsupport::WriteFile(file("g_other.png"), "ignored: not an icon file");

    testsupport::MessageCapture messages;
    EXPECT_EQ(LoadUnitIconFolder(dir.path()), 3);
    EXPECT_TRUE(messages.messages().empty());   // pictures of other sizes, and no picture, pass silently
    ASSERT_EQ(UnitIcons().size(), static_cast<std::size_t>(kBuiltInUnitIcons + 3));
    // A rejected file leaves its slot to the next one.
    EXPECT_EQ(UnitIcons()[89].size(), QSize(16, 16));
    EXPECT_EQ(UnitIcons()[89].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(UnitIcons()[90].size(), QSize(32, 32));
    EXPECT_EQ(UnitIcons()[90].pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(UnitIcons()[91].size(), QSize(24, 20));
}

// An icon whose header asks for more than the picture limits is passed
// over before it is decoded, and named: in one message for the folder, when
// it is loaded, whatever is drawn afterwards.
TEST_F(UnitIconFolder, IconsPastThePictureLimitsAreNamedOnce) {
    writeIcon(file("a_small.ico"), QSize(16, 16), Qt::red);
    // An icon directory whose one picture's header asks for 65535 x 65535.
    QByteArray huge = QByteArray::fromHex("000001000100" "00000000" "0100" "2000" "28000000" "16000000") +
                      QByteArray::fromHex("28000000" "FFFF0000" "FEFF0100" "0100" "2000") + QByteArray(24, '\0');
    testsupport::WriteFile(file("b_huge.ico"), huge);
    testsupport::WriteFile(file("c_huge.ico"), huge);
    testsupport::MessageCapture messages;
    EXPECT_EQ(LoadUnitIconFolder(dir.path()), 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString said = messages.messages()[0].text;
    EXPECT_TRUE(said.contains(file("b_huge.ico")) && said.contains(file("c_huge.ico"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("65535 x 65535"))) << said.toStdString();
    EXPECT_EQ(UnitIcons()[89].size(), QSize(16, 16));
}

// Without a decoder no icon can be read: the icons are named with the
// reason, in one message for the folder, not one for each icon.
TEST_F(UnitIconFolder, IconsRefusedForWantOfADecoderAreNamedOnce) {
    writeIcon(file("a_small.ico"), QSize(16, 16), Qt::red);
    writeIcon(file("b_large.ico"), QSize(32, 32), Qt::blue);
    const QString missing = file("no_decoder");
    pictures::SetPictureDecoderProgram(missing);
    testsupport::MessageCapture messages;
    const int kept = LoadUnitIconFolder(dir.path());
    pictures::SetPictureDecoderProgram(testsupport::ProgramDir() + QStringLiteral("/vltdecode"));
    EXPECT_EQ(kept, 0);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString said = messages.messages()[0].text;
    EXPECT_TRUE(said.contains(file("a_small.ico")) && said.contains(file("b_large.ico"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the picture's decoder %1 is missing").arg(missing))) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral("is missing")), 1) << said.toStdString();
    // With the decoder back, they load.
    EXPECT_EQ(LoadUnitIconFolder(dir.path()), 2);
}

TEST_F(UnitIconFolder, AMissingFolderAddsNothing) {
    EXPECT_EQ(LoadUnitIconFolder(file("no_such_folder")), 0);
    EXPECT_EQ(UnitIcons().size(), static_cast<std::size_t>(kBuiltInUnitIcons));
}

TEST(UnitIconSize, Limits) {
    EXPECT_TRUE(IsUsableUnitIconSize(QSize(16, 32)));
    EXPECT_FALSE(IsUsableUnitIconSize(QSize(15, 16)));
    EXPECT_FALSE(IsUsableUnitIconSize(QSize(16, 33)));
}

} // namespace
