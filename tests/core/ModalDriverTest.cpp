// The test's own dialog driver: a dialog that comes after the deadline fails
// the test and is closed, so that the test ends instead of waiting on it.
#include "tests/core/ModalDriver.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Opens a modal dialog after `delay_ms` and says whether its loop ended.
bool dialogAfter(int delay_ms, int& result) {
    bool ended = false;
    QTimer::singleShot(delay_ms, [&] {
        QDialog late;
        late.setObjectName(QStringLiteral("late"));
        result = late.exec();
        ended = true;
    });
    // The dialog's own loop runs inside this wait.
    QDeadlineTimer limit(30000);
    while (!ended && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return ended;
}

TEST(ModalDriver, ADialogInTimeIsAnswered) {
    bool answered = false;
    testsupport::WhenModal<QDialog>([&](QDialog* d) {
        answered = true;
        d->accept();
    });
    int result = -1;
    ASSERT_TRUE(dialogAfter(20, result));
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(ModalDriver, ADialogAfterTheDeadlineFailsTheTestAndIsClosed) {
    bool answered = false;
    int result = -1;
    bool ended = false;
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::WhenModal<QDialog>([&](QDialog*) { answered = true; }, 50);
            ended = dialogAfter(400, result);
        },
        "expected dialog QDialog did not appear");
    EXPECT_TRUE(ended) << "the late dialog was left waiting";
    EXPECT_FALSE(answered);
    EXPECT_EQ(result, QDialog::Rejected);
}

} // namespace
