#pragma once
// The short retry that rides out another process holding a file for a moment:
// opens and renames that fail with access denied, a sharing violation or a lock
// violation are tried again every 10 ms for 500 ms on the monotonic clock.

#include <chrono>

#include "os/os_error.h"

namespace okapi {

inline constexpr std::chrono::milliseconds kFileRetryWindow{500};
inline constexpr std::chrono::milliseconds kFileRetryInterval{10};

[[nodiscard]] inline bool is_transient_file_error(const OsError& error) {
  return error.is_os(win32_error::kAccessDenied) || error.is_os(win32_error::kSharingViolation) ||
         error.is_os(win32_error::kLockViolation);
}

}  // namespace okapi
