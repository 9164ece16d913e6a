#pragma once
// The system and global Git configuration files the gate loads, in order.
// Files are listed whether or not they exist: one that appears later is noticed.
//
// With git.exe in C:\Program Files\Git\cmd, PROGRAMDATA=C:\ProgramData, HOME=C:\Users\me
// and no other variable set:
//   C:\ProgramData\Git\config
//   C:\Program Files\Git\etc\gitconfig
//   C:\Program Files\Git\mingw64\etc\gitconfig
//   C:\Program Files\Git\mingw32\etc\gitconfig
//   C:\Users\me\.gitconfig
//   C:\Users\me\.config\git\config
//
// GIT_CONFIG_NOSYSTEM=1|on|yes|true (any case) drops the system files;
// GIT_CONFIG_SYSTEM and GIT_CONFIG_GLOBAL name the one file of their kind
// (none when set and empty). %PROGRAMDATA%\Git\config stays in the list
// whenever system files are read at all: Git for Windows versions differ in
// whether they read it beside GIT_CONFIG_SYSTEM.

#include <string_view>
#include <vector>

#include "git/env_snapshot.h"
#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

// True for "1", "on", "yes" or "true" with ASCII letters in any case; an unset
// variable or one that is not valid Unicode is false.
[[nodiscard]] bool git_config_nosystem(const EnvSnapshot& env);

[[nodiscard]] GitResult<std::vector<OsString>> list_config_files(Os& os, const EnvSnapshot& env,
                                                                 std::string_view git_executable);

}  // namespace okapi
