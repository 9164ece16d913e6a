#pragma once
// Makes a path absolute and free of links, checking every step. Like Windows,
// it first makes the raw text full ('.' and '..' applied as text, the dots and
// spaces ending the last name trimmed), then follows the links on the way.
//
//   "C:\repo\.\sub\..\x"                   => "C:\repo\x"
//   "C:\..\..\repo"                        => "C:\repo"
//   "repo" (current dir C:\work)           => "C:\work\repo"
//   "C:\repo\config. ."                    => "C:\repo\config"
//   "\\?\C:\repo"                          => "C:\repo"
//   "C:\link\sub", C:\link -> C:\target    => "C:\target\sub"
//   "C:\link\..\x", C:\link -> C:\t\deep   => "C:\x" ('..' is applied before the link)
//   "C:\a\l\x", C:\a\l -> ..\b             => "C:\b\x"
//   a link to \\server\share on the way    => NETWORK_REFUSAL
//   "C:\a.\x", "C:\a\...", "\\?\C:\a\..\x" => ACCESS_BLOCKED (Windows might read these
//   a link to "C:\t." or above the root    => ACCESS_BLOCKED  otherwise than we would)
//   more than 31 links in all              => ACCESS_BLOCKED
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
