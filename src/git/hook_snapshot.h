#pragma once
// What the gate recorded of one hooks directory, and the budget that all
// fingerprints of one attempt share.

#include <cstdint>
#include <memory>
#include <string>

#include "git/repo_layout.h"
#include "os/os.h"

namespace okapi {

inline constexpr std::uint64_t kMaxHookEntriesListed = 2'048;
inline constexpr std::uint64_t kMaxHookBytesRead = 4'194'304;

struct HookSnapshot {
  RepoLayout layout;   // the repository whose hooks these are
  OsString hooks_dir;  // absolute, as fingerprinted
  std::shared_ptr<const std::string> fingerprint;
};

// Shared by every fingerprint of one attempt; a re-check uses a fresh one.
struct HookBudget {
  std::uint64_t entries_listed = 0;  // at most kMaxHookEntriesListed
  std::uint64_t bytes_read = 0;      // of hook file content, at most kMaxHookBytesRead
};

}  // namespace okapi
