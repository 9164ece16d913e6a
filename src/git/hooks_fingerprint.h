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

#include <string>
#include <string_view>

#include "git/git_access_error.h"
#include "git/hook_snapshot.h"
#include "git/repo_layout.h"
#include "git/scan_state.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<void> record_hook_snapshots(Os& os, ScanState& state,
                                                    const RepoLayout& layout);

[[nodiscard]] GitResult<std::string> fingerprint_hooks(Os& os, std::string_view dir,
                                                       HookBudget& budget);

}  // namespace okapi
