#pragma once
// The installation prefix Git itself uses for "%(prefix)/" in configuration
// paths. Unlike git_install_prefix it strips at most one level and then looks
// for the MinGW tree that a Git for Windows installation carries:
//
//   C:\Program Files\Git\cmd\git.exe with C:\Program Files\Git\mingw64\bin\git.exe present
//       => C:\Program Files\Git\mingw64
//   C:\tools\bin\git.exe and no mingw tree       => C:\tools

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<OsString> runtime_prefix(Os& os);

}  // namespace okapi
