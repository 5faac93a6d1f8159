// The walk through the program never waits on a window it cannot answer:
// a question a window shows inside its own accept or its own closing is
// answered by the walk, or fails the walk naming it, and the walk goes on.
// The windows here are small fixtures opened by an action, as a menu item
// of the program opens its windows.
#include "tests/app/ProgramWalk.h"
#include "core/CommonDialogs.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A save dialog that asks inside its own accept, as the toolkit's asks
// before a file is replaced.
class AskingSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    int asked = 0;

protected:
    void accept() override {
        ++asked;
        if (QMessageBox::question(this, windowTitle(), QStringLiteral("Save into this folder after all?")) !=
            QMessageBox::Yes)
            return;
        QFileDialog::accept();
    }
};

// A window of the program's kind whose Cancel asks before it throws
// changes away, and stays open when told No.
class frmAsksBeforeClosing : public QDialog {
public:
    frmAsksBeforeClosing() {
        setWindowTitle(QStringLiteral("Changes"));
        new QVBoxLayout(this);
    }
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

protected:
    void reject() override {
        ++asked;
        answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Throw the changes away?"));
        if (answer == QMessageBox::Yes) QDialog::reject();
    }
};

// The failures the walk reports while `run` runs, kept from the test's own
// result so the test can look at them.
std::vector<std::string> FailuresOf(const std::function<void()>& run) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        run();
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed()) failures.emplace_back(results.GetTestPartResult(i).message());
    return failures;
}

TEST(WalkNestedQuestions, AQuestionInsideASaveDialogsAcceptFailsTheWalkNamingIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    programwalk::Walker walk(nullptr, [](QWidget*, const QString&) {});
    walk.answerSaveDialogsIn(folder.filePath(QStringLiteral("saved")));
    int result = -1, asked = 0;
    QAction save(QStringLiteral("Save network as"));
    QObject::connect(&save, &QAction::triggered, [&] {
        AskingSaveDialog dialog(nullptr, QStringLiteral("Save network as"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Networks (*.net)")});
        dialog.setDirectory(folder.path());
        result = dialog.exec();
        asked = dialog.asked;
    });
    const std::vector<std::string> failures = FailuresOf([&] { walk.trigger(&save, QStringLiteral("File > Save network as")); });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Save into this folder after all?"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("QMessageBox"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("Save network as"), std::string::npos) << failures[0];
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("saved"))).entryList(QDir::Files).isEmpty());
}

TEST(WalkNestedQuestions, AQuestionInsideAWindowsCancelIsAnsweredAndTheWindowClosed) {
    programwalk::Walker walk(nullptr, [](QWidget*, const QString&) {});
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QAction open(QStringLiteral("Edit changes"));
    QObject::connect(&open, &QAction::triggered, [&] {
        frmAsksBeforeClosing window;
        window.exec();
        asked = window.asked;
        answer = window.answer;
    });
    const std::vector<std::string> failures = FailuresOf([&] { walk.trigger(&open, QStringLiteral("Edit > Changes")); });
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? std::string() : failures[0]);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(answer, QMessageBox::Yes);   // the walk's changes are not thrown away on its own say
    EXPECT_TRUE(walk.reached().contains(QStringLiteral("frmAsksBeforeClosing")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A save dialog the walk answers keeps the name the walk gives, however
// soon the walk answers: the file saved is the walk's, not the proposed one.
TEST(WalkNestedQuestions, ASaveDialogKeepsTheWalksNameOverAProposedFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::WriteFile(folder.filePath(QStringLiteral("Default.net")), "proposed");
    programwalk::Walker walk(nullptr, [](QWidget*, const QString&) {});
    walk.answerSaveDialogsIn(folder.filePath(QStringLiteral("saved")));
    const QString current = QDir::currentPath();
    QString chosen;
    QAction save(QStringLiteral("Save network as"));
    QObject::connect(&save, &QAction::triggered, [&] {
        chosen = ShowSaveFileDialog(nullptr, folder.filePath(QStringLiteral("Default.net")), QStringLiteral("Networks"),
                                    QStringLiteral("*.net"), QStringLiteral("Save network as"), QStringLiteral("net"));
    });
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> failures =
            FailuresOf([&] { walk.trigger(&save, QStringLiteral("File > Save network as")); });
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? std::string() : failures[0]);
        EXPECT_EQ(QFileInfo(chosen).absolutePath(), QDir(folder.filePath(QStringLiteral("saved"))).absolutePath());
        EXPECT_TRUE(QFileInfo(chosen).fileName().startsWith(QLatin1String("walk-"))) << chosen.toStdString();
    }
    QDir::setCurrent(current);
}

} // namespace
