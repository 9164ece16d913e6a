#pragma once
// A drive letter that stands for a directory (subst, or a DOS device defined
// onto a path) is refused: Git takes the real path of its working directory
// and so leaves the drive, while the gate's walk stops at the drive's root.
//
//   C: => "\Device\HarddiskVolume3"           allowed
//   S: => "\??\C:\work"  (subst S: C:\work)    ACCESS_BLOCKED
//   T: => "\Device\HarddiskVolume3\work"       ACCESS_BLOCKED
//   a letter that names no drive              allowed (nothing can be opened there)

#include <span>

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

// One query per distinct drive letter among `paths` (paths without a drive
// letter are skipped).
[[nodiscard]] GitResult<void> refuse_substituted_drives(Os& os, std::span<const OsString> paths);

}  // namespace okapi
