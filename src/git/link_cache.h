#pragma once
// What resolution found at each absolute path, kept for the rest of a gate
// attempt so that a prefix is queried once.
//
// Every entry costs the byte length of its path, plus that of the link target
// for a link, plus 64 for its overhead; an entry is stored only while its cost
// fits the remaining budget. A budget of 0 stores nothing (a throw-away cache).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "os/os.h"

namespace okapi {

inline constexpr std::uint64_t kAttemptLinkCacheBudget = 4'194'304;  // 0x400000
inline constexpr std::uint64_t kThrowAwayLinkCacheBudget = 0;
inline constexpr std::uint64_t kLinkCacheEntryOverhead = 64;

struct LinkState {
  enum class Kind { Missing, NotLink, Link };
  Kind kind = Kind::NotLink;
  OsString target;  // for Link only

  friend bool operator==(const LinkState&, const LinkState&) = default;
};

class LinkCache {
 public:
  explicit LinkCache(std::uint64_t budget) : remaining_(budget) {}

  // Keys compare as paths, component by component.
  [[nodiscard]] const LinkState* find(std::string_view path) const;
  // Stores the entry when its cost fits the remaining budget; otherwise does nothing.
  void offer(std::string_view path, const LinkState& state);

  [[nodiscard]] std::uint64_t remaining_budget() const { return remaining_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  // Saturating: len(path) + len(target of a link) + 64.
  [[nodiscard]] static std::uint64_t cost(std::string_view path, const LinkState& state);

 private:
  std::unordered_map<std::string, LinkState> entries_;  // keyed by path_key
  std::uint64_t remaining_;
};

}  // namespace okapi
