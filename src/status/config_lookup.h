#pragma once
// Finds and reads the terminal's configuration file, falling back to the
// defaults on any failure.
//
//   APPDATA=C:\Users\a\AppData\Roaming  => C:\Users\a\AppData\Roaming\okapi\config.json
//   APPDATA=""                          => okapi\config.json   (relative)
//   APPDATA unset                       => .\okapi\config.json (relative)

#include <cstdint>

#include "config/config.h"
#include "os/os.h"

namespace okapi {

// Largest configuration file that is read; a larger one gives the defaults.
inline constexpr std::uint64_t kMaxConfigFileBytes = 2'097'152;

[[nodiscard]] OsString config_file_path(Os& os);

// Never fails: a missing, unreadable, oversized, non-UTF-8 or invalid file
// gives default_config(); the reason is dropped.
[[nodiscard]] Config load_terminal_config(Os& os);

}  // namespace okapi
