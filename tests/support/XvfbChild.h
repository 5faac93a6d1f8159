#pragma once
// Runs one test of the running test program again under a virtual X server
// (xvfb-run with Qt's xcb platform), so that a test about real top-level
// windows runs from the test command itself, with nothing to set by hand.
//
// The child (xvfb-run, the X server it starts and the test program under it)
// runs in a process group of its own; that whole group is killed when the
// run ends, whether the child finished, timed out or the calling test failed
// part-way, so no X server outlives the test.
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

struct XvfbChildRun {
    bool started = false;
    bool finished = false;   // false: it ran past the timeout and was killed
    int exitCode = -1;
    QString output;          // standard output and error, merged
    // True when the child reports the one test it ran as passed.
    bool passed() const;
};

struct XvfbChildOptions {
    QString gtestFilter;                          // the one test to run again
    QString markerVariable;                       // set to "1" in the child
    QString screen = QStringLiteral("1280x1024x24");
    QString workingDirectory;                     // also the child's HOME when set
    QProcessEnvironment extraEnvironment;
    int timeout_ms = 120000;
};

XvfbChildRun RunTestUnderXvfb(const XvfbChildOptions& options);

} // namespace testsupport
