#pragma once
// The state of one gate attempt, passed to every scanning operation. Every
// per-attempt limit counts here. Members are grouped by the work that owns them;
// add new groups below.

#include <compare>
#include <cstdint>
#include <map>
#include <set>

#include "common/win_path.h"
#include "git/link_cache.h"
#include "git/path_registry.h"

namespace okapi {

// A configuration file loaded in the context of one repository, reached through
// one directory (the base of its relative includes); compared as paths.
struct VisitedConfig {
  WinPath file;
  WinPath reached_from;
  WinPath work_tree;
  WinPath git_dir;

  friend bool operator==(const VisitedConfig&, const VisitedConfig&) = default;
  friend std::strong_ordering operator<=>(const VisitedConfig&, const VisitedConfig&) = default;
};

struct ScanState {
  // Paths relied on and files read.
  PathRegistry registry;
  std::uint64_t bytes_read = 0;  // by read_checked_file, at most kMaxBytesReadPerAttempt
  LinkCache link_cache{kAttemptLinkCacheBudget};

  // Configuration loading. The current work tree and Git directory are empty
  // while no repository is being examined.
  OsString current_work_tree;
  OsString current_git_dir;
  std::set<VisitedConfig> visited_configs;                 // at most kMaxConfigLoads
  std::set<WinPath> include_chain;                         // files being loaded right now
  std::map<WinPath, std::set<WinPath>> hooks_directories;  // per work tree
  std::map<WinPath, std::set<WinPath>> local_remotes;      // per work tree
  bool core_worktree_seen = false;
};

}  // namespace okapi
