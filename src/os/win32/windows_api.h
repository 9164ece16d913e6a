#pragma once
// The one place that includes <windows.h>.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Headers that need <windows.h> first; here so that no include sorting can break the order.
#include <bcrypt.h>
#include <winioctl.h>
