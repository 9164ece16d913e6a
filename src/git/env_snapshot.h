#pragma once
// The environment variables that decide which Git executable, home directory
// and configuration files the gate checks. A cached result is reused only while
// all ten are exactly as they were.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "os/os.h"

namespace okapi {

enum class GateVariable : std::size_t {
  Path,
  Home,
  UserProfile,
  HomeDrive,
  HomePath,
  XdgConfigHome,
  ProgramData,
  GitConfigGlobal,
  GitConfigSystem,
  GitConfigNoSystem,
};

// Names in the order of GateVariable.
inline constexpr std::array<std::string_view, 10> kGateVariableNames{"PATH",
                                                                     "HOME",
                                                                     "USERPROFILE",
                                                                     "HOMEDRIVE",
                                                                     "HOMEPATH",
                                                                     "XDG_CONFIG_HOME",
                                                                     "PROGRAMDATA",
                                                                     "GIT_CONFIG_GLOBAL",
                                                                     "GIT_CONFIG_SYSTEM",
                                                                     "GIT_CONFIG_NOSYSTEM"};

struct EnvSnapshot {
  // nullopt when unset; otherwise the exact OS string.
  std::array<std::optional<OsString>, kGateVariableNames.size()> values;

  [[nodiscard]] const std::optional<OsString>& operator[](GateVariable variable) const {
    return values[static_cast<std::size_t>(variable)];
  }

  // Unset equals only unset; set values must be identical.
  friend bool operator==(const EnvSnapshot&, const EnvSnapshot&) = default;
};

[[nodiscard]] EnvSnapshot take_env_snapshot(Os& os);

}  // namespace okapi
