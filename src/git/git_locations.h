#pragma once
// Where Git lives and where the user's home is, as resolved absolute paths.
//
//   find_git_executable: the first usable "git.exe" in an absolute PATH entry;
//     the current directory is never searched.
//   find_home_directory: HOME, else HOMEDRIVE + HOMEPATH, else USERPROFILE;
//     a set HOME that is not absolute ("" included) => ACCESS_BLOCKED.
//   git_install_prefix:
//     C:\Program Files\Git\cmd\git.exe          => C:\Program Files\Git
//     C:\Program Files\Git\mingw64\bin\git.exe  => C:\Program Files\Git
//     C:\tools\git.exe                          => C:\tools
//
// Each resolution uses a throw-away link cache; the environment is read afresh.

#include <string_view>
#include <vector>

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

// ';' ends an entry; '"' toggles a quoted stretch in which ';' belongs to the
// entry (the quotes are dropped). Empty pieces are kept: "" => {""}, ";a;" => {"", "a", ""}.
[[nodiscard]] std::vector<OsString> split_path_list(std::string_view path_list);

[[nodiscard]] GitResult<OsString> find_git_executable(Os& os);
[[nodiscard]] GitResult<OsString> find_home_directory(Os& os);
[[nodiscard]] GitResult<OsString> git_install_prefix(std::string_view git_executable);

// XDG_CONFIG_HOME, PROGRAMDATA, GIT_CONFIG_GLOBAL and GIT_CONFIG_SYSTEM, when
// set and not empty, must be absolute paths, or ACCESS_BLOCKED:
//   GIT_CONFIG_GLOBAL=C:\Users\me\g => ok;  "g", "C:g", "\g", "~/g" => ACCESS_BLOCKED
[[nodiscard]] GitResult<void> check_config_location_variables(Os& os);

}  // namespace okapi
