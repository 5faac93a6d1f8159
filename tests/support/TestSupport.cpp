#include "tests/support/TestSupport.h"

#include "core/UserMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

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

MessageCapture::MessageCapture(int answer) : m_answer(answer) {
    SetMessageResponder([this](const QString& text, int style) {
        m_messages.push_back({text, style});
        return m_answerFn ? m_answerFn(text, style) : m_answer;
    });
}

MessageCapture::~MessageCapture() { SetMessageResponder({}); }

} // namespace testsupport
