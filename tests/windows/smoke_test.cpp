#include <gtest/gtest.h>
#include "os/win32/windows_api.h"
TEST(Smoke, RunsUnderWine) { EXPECT_NE(GetCurrentProcessId(), 0u); }
