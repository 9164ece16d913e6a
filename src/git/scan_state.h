#pragma once
// The state of one gate attempt, passed to every scanning operation. Every
// per-attempt limit counts here. Members are grouped by the work that owns them;
// add new groups below.

#include <cstdint>

#include "git/link_cache.h"
#include "git/path_registry.h"

namespace okapi {

struct ScanState {
  // Paths relied on and files read.
  PathRegistry registry;
  std::uint64_t bytes_read = 0;  // by read_checked_file, at most kMaxBytesReadPerAttempt
  LinkCache link_cache{kAttemptLinkCacheBudget};
};

}  // namespace okapi
