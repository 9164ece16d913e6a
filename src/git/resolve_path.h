#pragma once
// Makes a path absolute and free of links, checking every step.
//
//   "C:\repo\.\sub\..\x"            => "C:\repo\x"
//   "C:\..\..\repo"                 => "C:\repo"
//   "repo" (current dir C:\work)    => "C:\work\repo"
//   "\\?\C:\repo"                   => "C:\repo"
//   "C:\link\sub", C:\link -> C:\target => "C:\target\sub"
//   "C:\a\l\x", C:\a\l -> ..\b      => "C:\b\x"
//   a link to \\server\share on the way => NETWORK_REFUSAL
//   more than 31 links in all       => ACCESS_BLOCKED
//
// Names that do not exist are kept as written, so a path may end in names that
// do not exist yet. The result joins its components with backslashes.

#include <string_view>

#include "git/git_access_error.h"
#include "git/link_cache.h"
#include "os/os.h"

namespace okapi {

inline constexpr int kMaxResolvePasses = 32;

[[nodiscard]] GitResult<OsString> resolve_path(Os& os, std::string_view path, LinkCache& cache);

}  // namespace okapi
