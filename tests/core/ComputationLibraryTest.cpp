/*
 * Checks how the program finds its computation library, tests its interface version and calls back
 * through it. Each test points the process-wide library path at one file, then reads the version
 * and the message that CheckInterfaceVersion builds from it. An empty message means the versions
 * agree, and a refusal ends with the version found and the one needed. The last test registers a C
 * function and lets the library's loop drive it.
 */
#include "core/ComputationLibrary.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

class ComputationLibrary : public ::testing::Test {
protected:
    // The path set by a test outlives its fixture object, so it is reset here, or the next test
    // would start on a fake or deleted library.
    void TearDown() override { complib::SetLibraryPath(QString()); }
};

TEST_F(ComputationLibrary, TheBuiltLibraryAnswersVersion33) {
    complib::SetLibraryPath(QString());
    EXPECT_TRUE(complib::LibraryPath().endsWith(QStringLiteral("/libvltdlx32.so")));
    EXPECT_EQ(complib::InterfaceVersion(), 33);
    EXPECT_EQ(complib::CheckInterfaceVersion(), QString());
}

TEST_F(ComputationLibrary, AMissingLibraryIsNamedInTheMessage) {
    QTemporaryDir empty;
    const QString path = empty.filePath(QStringLiteral("libvltdlx32.so"));
    complib::SetLibraryPath(path);
    // With nothing to load the version reads as 0, which is where the "v0" at the end of the
    // message comes from.
    EXPECT_EQ(complib::InterfaceVersion(), 0);
    const QString message = complib::CheckInterfaceVersion();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("missing")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("v0 <> v33")));
}

TEST_F(ComputationLibrary, AnOlderInterfaceIsRefusedWithItsVersion) {
    complib::SetLibraryPath(QStringLiteral(FAKE_V32_LIBRARY));
    EXPECT_EQ(complib::InterfaceVersion(), 32);
    const QString message = complib::CheckInterfaceVersion();
    EXPECT_TRUE(message.contains(QStringLiteral(FAKE_V32_LIBRARY)));
    EXPECT_TRUE(message.contains(QStringLiteral("version 32")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("v32 <> v33")));
}

// Another library under the program's library name (a system library
// copied over it): the message names what it lacks, never "Unknown error".
TEST_F(ComputationLibrary, AForeignLibraryIsNamedWithWhatItLacks) {
    const QString system = QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1");
    if (!QFile::exists(system)) GTEST_SKIP() << "no libz.so.1 to stand in for a foreign library";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libvltdlx32.so"));
    ASSERT_TRUE(QFile::copy(system, path));
    complib::SetLibraryPath(path);
    // The file does load, but without "callback" no version can be obtained, so the result is 0
    // just as for a missing file.
    EXPECT_EQ(complib::InterfaceVersion(), 0);
    const QString message = complib::CheckInterfaceVersion();
    EXPECT_EQ(message, QStringLiteral("The computation library %1 was loaded but cannot be used: it has no function "
                                      "\"callback\", so it is not the computation library of interface version 33 "
                                      "that this program needs.\r\nv0 <> v33")
                           .arg(path));

    // A library that answers the version check but lacks a computation.
    for (const QString& library : {path, QStringLiteral(FAKE_V32_LIBRARY)}) {
        complib::SetLibraryPath(library);
        QString why;
        EXPECT_EQ(complib::Resolve("LRnew", &why), nullptr);
        EXPECT_EQ(why, QStringLiteral("it has no function \"LRnew\", so it is not the computation library of "
                                      "interface version 33 that this program needs"));
    }
}

// The progress function receives only a count and no context pointer, so its record and its
// stopping point have to be globals.
std::vector<std::int32_t> g_counts;
// Counts start at 0, so -1 matches none of them and the loop runs to its end.
std::int32_t g_stopAt = -1;

extern "C" std::int32_t recordProgress(std::int32_t count) {
    g_counts.push_back(count);
    return count == g_stopAt ? 0 : 1;
}

TEST_F(ComputationLibrary, TheLibraryCallsTheRegisteredProgressFunctionUntilItAnswersStop) {
    g_counts.clear();
    g_stopAt = -1;
    // A full 64-bit address passes through the registration intact.
    ASSERT_EQ(complib::Callback(reinterpret_cast<std::intptr_t>(&recordProgress)), 33);
    EXPECT_EQ(complib::ProgressLoop(10), 10);
    EXPECT_EQ(g_counts, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    g_counts.clear();
    g_stopAt = 4;
    // Counts 0 to 4 are recorded before the answer 0 takes effect, so the stopping call is
    // included in the 5.
    EXPECT_EQ(complib::ProgressLoop(10), 5);   // stops at the first 0 answer
    EXPECT_EQ(g_counts.size(), 5u);

    // callback(0) withdraws the progress function.
    g_counts.clear();
    ASSERT_EQ(complib::Callback(0), 33);
    EXPECT_EQ(complib::ProgressLoop(3), 3);
    EXPECT_TRUE(g_counts.empty());
}

} // namespace
