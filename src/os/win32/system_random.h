#pragma once
// Bytes from the system's preferred random number generator (BCryptGenRandom).

#include <cstddef>
#include <span>

#include "os/os_error.h"

namespace okapi::win32 {

// Loads bcrypt.dll from the system directory for the call and unloads it after:
// most runs never need a random number, and importing the library would make
// every start pay for loading it.
[[nodiscard]] OsResult<void> system_random_bytes(std::span<std::byte> out);

}  // namespace okapi::win32
