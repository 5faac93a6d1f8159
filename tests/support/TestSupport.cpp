#include "tests/support/TestSupport.h"

#include "core/UserMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QStandardPaths>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

QString ProgramDir() { return qEnvironmentVariable("VLT_PROGRAM_DIR"); }
QString SourceDir() { return qEnvironmentVariable("VLT_SOURCE_DIR"); }

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* output, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs)) return -1;
    process.waitForFinished(timeoutMs);
    if (output) *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool HaveProgram(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool InCi() { return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

bool CounterpartPresent(bool present, const QString& what) {
    if (!present && InCi())
        ADD_FAILURE() << qPrintable(what)
                      << " is missing; scripts/install-deps.sh --tests installs it and CI needs it";
    return present;
}

bool ToolAvailable(const QString& program) { return CounterpartPresent(HaveProgram(program), program); }

QStringList XvfbRunArguments() {
    const int first = 100 + int(QCoreApplication::applicationPid() % 15000) * 3;
    return {QStringLiteral("-a"), QStringLiteral("-n"), QString::number(first), QStringLiteral("-e"),
            QStringLiteral("/dev/stdout")};
}

bool XRunResult::passedOneTest() const {
    return ended && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

namespace {

// Ends every process of a group: a polite signal first, so that xvfb-run can
// remove its authority file, then one that cannot be refused.
void endProcessGroup(pid_t group) {
    if (group <= 0) return;
    ::kill(-group, SIGTERM);
    QDeadlineTimer grace(500);
    while (!grace.hasExpired() && ::kill(-group, 0) == 0) QThread::msleep(20);
    ::kill(-group, SIGKILL);
}

} // namespace

XRunResult RunSelfUnderXvfb(const QString& gtestFilter, const char* marker, const QString& workDir, int timeoutMs,
                            const QString& serverArgs) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The inner run is one test, never one shard of a split run.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(workDir);
    // A session of its own makes the child the leader of a new process group
    // that everything it starts joins, so the group can be ended as one.
    child.setChildProcessModifier([] { ::setsid(); });
    QStringList args = XvfbRunArguments();
    if (!serverArgs.isEmpty()) args << QStringLiteral("-s") << serverArgs;
    args << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + gtestFilter;
    child.start(QStringLiteral("xvfb-run"), args);

    XRunResult result;
    if (!child.waitForStarted(10000)) {
        result.output = QStringLiteral("xvfb-run did not start: ") + child.errorString();
        return result;
    }
    const auto group = static_cast<pid_t>(child.processId());
    result.ended = child.waitForFinished(timeoutMs);
    if (result.ended) result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // Whatever is left of the run (a hung program, its Xvfb, a clipboard
    // helper still holding a selection) goes, ended or not.
    endProcessGroup(group);
    if (!result.ended) child.waitForFinished(5000);
    result.output = QString::fromUtf8(child.readAll());
    if (!result.ended) result.output += QStringLiteral("\n(the run did not end in %1 s and was stopped)").arg(timeoutMs / 1000);
    else if (result.exitCode != 0)
        result.output += child.exitStatus() == QProcess::NormalExit
                             ? QStringLiteral("\n(the run ended with exit status %1)").arg(result.exitCode)
                             : QStringLiteral("\n(the run crashed: %1)").arg(child.errorString());
    return result;
}

void WithFileSizeLimit(qint64 bytes, const std::function<void()>& body) {
    std::signal(SIGXFSZ, SIG_IGN);   // a failed write, not a killed test
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        throw std::runtime_error("cannot set the file-size limit");
    body();
    setrlimit(RLIMIT_FSIZE, &old);
}

namespace {
// The captures alive, oldest first: the newest one answers. A capture made
// before the one it replaces is destroyed (`p = std::make_unique<...>()`)
// must keep answering once the old one is gone, so a capture's end leaves
// the responder to the captures still alive and clears it only after the
// last one.
std::vector<MessageCapture*>& liveCaptures() {
    static std::vector<MessageCapture*> captures;
    return captures;
}
} // namespace

MessageCapture::MessageCapture(int answer) : m_answer(answer) {
    liveCaptures().push_back(this);
    SetMessageResponder([](const QString& text, int style) {
        if (liveCaptures().empty()) return 1;   // a copy of this responder kept past the last capture
        MessageCapture* newest = liveCaptures().back();
        newest->m_messages.push_back({text, style});
        return newest->m_answerFn ? newest->m_answerFn(text, style) : newest->m_answer;
    });
}

MessageCapture::~MessageCapture() {
    auto& captures = liveCaptures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
    if (captures.empty()) SetMessageResponder({});
}

} // namespace testsupport
