#pragma once
// What every hooks directory that Git could use for a repository holds, taken
// so that it can be taken again just before Git runs and compared.
//
// record_hook_snapshots fingerprints the hooks directories collected for the
// layout's work tree (core.hooksPath values) and the common directory's
// "hooks", once per directory and repository, and appends a HookSnapshot for
// each to the state. fingerprint_hooks is the fingerprint of one directory:
// every hook file's relative path and content, each with its length; empty for
// a directory without hooks or a missing one.
//
//   hooks holding only *.sample files, or no hooks directory  => ""
//   hooks\post-checkout "x", hooks\lib\x.sh "y"               =>
//       len "lib\x.sh" | "lib\x.sh" | len 1 | "y" | len "post-checkout" | ... | "x"
//   (lengths as 8-byte little-endian numbers, files in path order)
//   a hooks directory that is, or lies below, a link or junction => ACCESS_BLOCKED
//
// Every directory and file is examined without following it, from the drive
// root down, and refused when it is a reparse point or a cloud placeholder.

#include <cstdint>
#include <string>
#include <string_view>

#include "git/git_access_error.h"
#include "git/hook_snapshot.h"
#include "git/repo_layout.h"
#include "git/scan_state.h"
#include "os/os.h"

namespace okapi {

inline constexpr int kMaxHookDepth = 8;  // directories below the hooks directory
inline constexpr std::uint64_t kMaxHookFileBytes = 262'144;

[[nodiscard]] GitResult<void> record_hook_snapshots(Os& os, ScanState& state,
                                                    const RepoLayout& layout);

[[nodiscard]] GitResult<std::string> fingerprint_hooks(Os& os, std::string_view dir,
                                                       HookBudget& budget);

}  // namespace okapi
