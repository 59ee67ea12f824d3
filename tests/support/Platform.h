#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

// Skips a case, or the rest of it, on Windows, where what it tests does not
// exist (file modes, FIFOs, device files, symbolic links without privileges,
// control characters in file names) or the tool it checks with is a Linux
// program (poppler's PDF tools). The reason shows in the test output.
#ifdef Q_OS_WIN
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif
