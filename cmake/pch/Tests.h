// Precompiled for every test program: windows and GoogleTest. (Qt Test is
// left out: its definitions name each test folder, so no one header fits all.)
#include "Windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
