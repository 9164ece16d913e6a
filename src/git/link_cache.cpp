#include "git/link_cache.h"

#include <limits>

#include "git/path_key.h"

namespace okapi {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  return a > kMax - b ? kMax : a + b;
}

}  // namespace

const LinkState* LinkCache::find(std::string_view path) const {
  if (entries_.empty()) return nullptr;
  auto it = entries_.find(path_key(path));
  return it == entries_.end() ? nullptr : &it->second;
}

void LinkCache::offer(std::string_view path, const LinkState& state) {
  const std::uint64_t entry_cost = cost(path, state);
  if (entry_cost > remaining_) return;
  auto [it, inserted] = entries_.try_emplace(path_key(path), state);
  if (!inserted) return;  // already known: nothing new to pay for
  remaining_ -= entry_cost;
}

std::uint64_t LinkCache::cost(std::string_view path, const LinkState& state) {
  std::uint64_t total = path.size();
  if (state.kind == LinkState::Kind::Link) total = saturating_add(total, state.target.size());
  return saturating_add(total, kLinkCacheEntryOverhead);
}

}  // namespace okapi
