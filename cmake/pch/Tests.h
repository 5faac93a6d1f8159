// Precompiled for every test program: windows and GoogleTest. (Qt Test is
// left out: its definitions name each test folder, so no one header fits all.)
#include "Windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

// GoogleTest shows a QString in a failure as its text, not as a row of
// two-byte objects.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
