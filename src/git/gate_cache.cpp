#include "git/gate_cache.h"

#include "git/path_key.h"

namespace okapi {

std::optional<GateCache::Entry> GateCache::find(std::string_view directory) const {
  const std::string key = path_key(directory);
  std::scoped_lock lock(mutex_);
  if (poisoned_) return std::nullopt;
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::nullopt;
  return entry->second;
}

void GateCache::store(std::string_view directory, Entry entry) {
  std::string key = path_key(directory);
  std::scoped_lock lock(mutex_);
  if (poisoned_) return;
  // Stays set only when the update below fails part-way (out of memory).
  poisoned_ = true;
  if (entries_.size() >= kGateCacheCapacity && !entries_.contains(key)) entries_.clear();
  entries_.insert_or_assign(std::move(key), std::move(entry));
  poisoned_ = false;
}

std::size_t GateCache::size() const {
  std::scoped_lock lock(mutex_);
  return entries_.size();
}

}  // namespace okapi
