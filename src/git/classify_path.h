#pragma once
// The one test that keeps the gate away from network and device locations.
//
//   "C:\work\repo"          => allowed (when C: is not a network drive)
//   "\\?\C:\work"           => tested as "C:/work"
//   "\\server\share", "\??\C:\x", "\Device\X", "C:x", "C:\a:s", "C:\w\nul.txt"
//                           => NETWORK_REFUSAL
//   a text over 32767 bytes => ACCESS_BLOCKED (checked before everything else)
//   "repo/sub", "\work", "" => allowed (making them absolute is resolve_path's job)
//
// Purely textual apart from one drive-type query for a path on a drive letter.

#include <string_view>

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<void> classify_path(Os& os, std::string_view path);

}  // namespace okapi
