#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace testsupport {

// The build's program folder (computation library, data files).
QString ProgramDir();
// The source tree's root.
QString SourceDir();

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Runs a program to its end; returns its exit code (-1 when it cannot start).
int RunProgram(const QString& program, const QStringList& args, QByteArray* output = nullptr,
               int timeoutMs = 60000);
// True when the program is on PATH.
bool HaveProgram(const QString& program);

// True under CI (CI=true), where scripts/install-deps.sh --tests has put every
// outside counterpart of the tests in place.
bool InCi();
// True when the outside counterpart (a program on PATH, a font...) that a
// check needs is present. A missing one fails the running test under CI; on a
// developer's machine the check is left out (REQUIRE_TOOL skips the test).
bool CounterpartPresent(bool present, const QString& what);
// The same for a program on PATH.
bool ToolAvailable(const QString& program);

// Arguments that put xvfb-run on a display of this test process's own:
// "-a" alone starts every search at display 99, so test programs started
// together (ctest -j) can race for the same display; the search here starts
// at a number drawn from the process id, and Xvfb's own errors join the
// output.
QStringList XvfbRunArguments();

// What a run of this test program under its own virtual X server gave.
struct XRunResult {
    bool ended = false;     // it ended by itself before the time ran out
    int exitCode = -1;
    QString output;         // its standard output and error, with Xvfb's errors
    // True when the run ended, passed and ran exactly the one test asked for.
    bool passedOneTest() const;
};

// Runs this test program again under xvfb-run (Qt's xcb platform) with only
// the tests `gtestFilter` selects, `marker` set to "1" in its environment (so
// the test knows it is the inner run) and `serverArgs` for Xvfb (e.g.
// "-screen 0 1280x1024x24"). The run has a process group of its own: on every
// path, a time-out included, the whole group (xvfb-run, Xvfb, the program and
// whatever it started, such as xclip) is ended before this returns.
XRunResult RunSelfUnderXvfb(const QString& gtestFilter, const char* marker, const QString& workDir,
                            int timeoutMs, const QString& serverArgs = {});

// Runs `body` with the process's file-size limit at `bytes`: a write beyond
// it fails even for root, so a test can make a save fail part-way.
void WithFileSizeLimit(qint64 bytes, const std::function<void()>& body);

// Answers every message box with `answer` while alive and keeps what was asked.
class MessageCapture {
public:
    explicit MessageCapture(int answer = 1);
    ~MessageCapture();
    struct Message {
        QString text;
        int style;
    };
    const std::vector<Message>& messages() const { return m_messages; }
    void setAnswer(int answer) { m_answer = answer; }
    // Answers chosen per message (e.g. Retry once, then Ignore).
    void setAnswerFunction(std::function<int(const QString&, int)> f) { m_answerFn = std::move(f); }

private:
    std::vector<Message> m_messages;
    int m_answer;
    std::function<int(const QString&, int)> m_answerFn;
};

} // namespace testsupport

// Skips the test when the outside program is missing, or fails it under CI.
#define REQUIRE_TOOL(program)                                                       \
    do {                                                                            \
        if (!::testsupport::ToolAvailable(program))                                 \
            GTEST_SKIP() << qPrintable(QString(program)) << " is not installed";    \
    } while (0)
// The same for any counterpart: `present` says whether it is there.
#define REQUIRE_COUNTERPART(present, what)                                          \
    do {                                                                            \
        if (!::testsupport::CounterpartPresent((present), (what)))                  \
            GTEST_SKIP() << qPrintable(QString(what)) << " is not installed";       \
    } while (0)
