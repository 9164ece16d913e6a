#pragma once
// The installation prefix Git itself uses for "%(prefix)/" in configuration
// paths. A launcher in cmd or bin starts the MinGW tree's git.exe, whose
// directory Git strips of a final "bin"; any other layout is refused, because
// Git would take another prefix there (libexec\git-core, a "git" directory,
// another letter case) or fall back to "/mingw64" on the current drive:
//
//   C:\Program Files\Git\cmd\git.exe with C:\Program Files\Git\mingw64\bin\git.exe present
//       => C:\Program Files\Git\mingw64
//   C:\tools\bin\git.exe and no mingw tree       => C:\tools
//   C:\tools\git.exe                              => ACCESS_BLOCKED

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<OsString> runtime_prefix(Os& os);

}  // namespace okapi
