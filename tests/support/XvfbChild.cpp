#include "tests/support/XvfbChild.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Kills the child's process group when it goes out of scope. The group's
// number is kept at the start: QProcess forgets the id once the child ended,
// while the X server it started may still be alive.
class GroupKiller {
public:
    void watch(qint64 group) { m_group = pid_t(group); }
    GroupKiller() = default;
    ~GroupKiller() {
        // A group without members answers ESRCH; only a live one is killed.
        if (m_group > 0 && ::kill(-m_group, 0) == 0) ::kill(-m_group, SIGKILL);
    }
    GroupKiller(const GroupKiller&) = delete;
    GroupKiller& operator=(const GroupKiller&) = delete;

private:
    pid_t m_group = 0;
};

} // namespace

bool XvfbChildRun::passed() const {
    return finished && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

XvfbChildRun RunTestUnderXvfb(const XvfbChildOptions& options) {
    XvfbChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(options.markerVariable, QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!options.workingDirectory.isEmpty()) {
        env.insert(QStringLiteral("HOME"), options.workingDirectory);
        child.setWorkingDirectory(options.workingDirectory);
    }
    for (const QString& key : options.extraEnvironment.keys())
        env.insert(key, options.extraEnvironment.value(key));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        ::setpgid(0, 0);
        // The shell goes with this test program should the latter die first.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    GroupKiller killer;   // declared after the child: it acts before the child's end
    child.start(QStringLiteral("xvfb-run"),
                XvfbRunArguments() << QStringLiteral("-s") << QStringLiteral("-screen 0 ") + options.screen
                                   << QCoreApplication::applicationFilePath()
                                   << QStringLiteral("--gtest_filter=") + options.gtestFilter);
    run.started = child.waitForStarted(10000);
    if (!run.started) return run;
    killer.watch(child.processId());
    run.finished = child.waitForFinished(options.timeout_ms);
    run.output = QString::fromUtf8(child.readAll());
    if (run.finished && child.exitStatus() == QProcess::NormalExit) run.exitCode = child.exitCode();
    return run;
}

} // namespace testsupport
