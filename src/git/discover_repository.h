#pragma once
// Which repository Git would use for a directory, found without running Git,
// with every file and directory that decided it registered for the re-check.
//
// discover_repository walks from the directory towards the root; at each
// level it looks at ".git" (a Git directory, or a file "gitdir: <target>") and
// then at the level itself as a bare repository.
//   C:\w\repo\sub, C:\w\repo\.git a Git directory => { C:\w\repo, C:\w\repo\.git, C:\w\repo\.git }
//   C:\bare.git with HEAD, objects and refs        => { C:\bare.git, C:\bare.git, C:\bare.git }
//   a start that is missing or a file, or no repository up to the root => nullopt
//   a malformed ".git" file, or one that names no Git directory        => ACCESS_BLOCKED
//
// examine_git_dir decides whether a directory is a Git directory (a valid
// HEAD, then "objects" and "refs" in its common directory) and gives the
// common directory: its "commondir" file's target, or itself.
//
// Every path in a layout is resolved (absolute, free of links).

#include <optional>
#include <string_view>

#include "git/git_access_error.h"
#include "git/repo_layout.h"
#include "git/scan_state.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<std::optional<RepoLayout>> discover_repository(Os& os, ScanState& state,
                                                                       std::string_view dir);

// The common directory, or nullopt when `dir` is not a Git directory.
[[nodiscard]] GitResult<std::optional<OsString>> examine_git_dir(Os& os, ScanState& state,
                                                                 std::string_view dir);

}  // namespace okapi
