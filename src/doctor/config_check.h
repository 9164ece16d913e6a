#pragma once
// The doctor's view of the terminal configuration: read exactly as the helper
// reads it (read_terminal_config), with the reason the helper drops kept.

#include <optional>
#include <string>

#include "config/config.h"
#include "doctor/report.h"
#include "os/os.h"

namespace okapi {

// `config [PATH]`: the file (default: the helper's own location) and either
// "ok" with the settings the helper takes from it, or the error with its line
// and column and the defaults that apply instead. Returns the exit code: a file
// that exists but is not used is a refusal; a missing one is not.
int check_config(Os& os, const std::optional<OsString>& path, Report& report);

// What the helper uses and one line that says where it came from, for the
// other commands.
struct HelperConfig {
  Config config;
  std::string summary;  // "configuration: <path>: used" and the like
};
[[nodiscard]] HelperConfig helper_config(Os& os);

}  // namespace okapi
