#pragma once
// The gate's memory of earlier answers: resolved directory => (environment
// snapshot, GitAccess). The helper keeps one for the whole process; tests make
// their own.
//
// The lock is held only while an entry is copied out or stored, never during a
// scan, a re-check or a Git run. At most 128 entries: storing a new directory
// into a full cache empties it first. An entry is replaced by a newer answer
// for the same directory; nothing else expires. If an earlier holder of the
// lock failed while it held it, lookups miss and nothing is stored.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "git/env_snapshot.h"

namespace okapi {

struct GitAccess;

inline constexpr std::size_t kGateCacheCapacity = 128;

class GateCache {
 public:
  struct Entry {
    EnvSnapshot environment;
    std::shared_ptr<const GitAccess> access;
  };

  // A copy of the entry for `directory` (compared as a path).
  [[nodiscard]] std::optional<Entry> find(std::string_view directory) const;
  void store(std::string_view directory, Entry entry);

  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;                           // a holder of the lock failed half-way
  std::unordered_map<std::string, Entry> entries_;  // keyed by path_key
};

}  // namespace okapi
