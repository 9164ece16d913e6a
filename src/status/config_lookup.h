#pragma once
// Finds and reads the terminal's configuration file, falling back to the
// defaults on any failure.
//
//   APPDATA=C:\Users\a\AppData\Roaming  => C:\Users\a\AppData\Roaming\okapi\config.json
//   APPDATA=""                          => okapi\config.json   (relative)
//   APPDATA unset                       => .\okapi\config.json (relative)

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "config/config.h"
#include "os/os.h"

namespace okapi {

// Largest configuration file that is read; a larger one gives the defaults.
inline constexpr std::uint64_t kMaxConfigFileBytes = 2'097'152;

[[nodiscard]] OsString config_file_path(Os& os);

// Why a configuration file is not used: exactly one of the first three is set.
struct ConfigLoadError {
  std::optional<OsError> read{};                 // missing, unreadable, too large...
  std::optional<std::size_t> invalid_utf8_at{};  // byte offset in `bytes`
  std::optional<ConfigReadError> document{};     // a position in `text`
  // What the offset or the position refers to: the bytes as read, or for a
  // document error the text after a byte-order mark.
  std::string text{};
};

// The file at `path` read, decoded and mapped as the helper's configuration,
// normalised; or why it cannot be.
[[nodiscard]] std::expected<Config, ConfigLoadError> read_terminal_config(Os& os,
                                                                          const OsString& path);

// read_terminal_config at config_file_path. Never fails: a missing, unreadable, oversized,
// non-UTF-8 or invalid file gives default_config(); the reason is dropped.
[[nodiscard]] Config load_terminal_config(Os& os);

}  // namespace okapi
