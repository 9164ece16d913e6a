#include "git/runtime_prefix.h"

#include <array>
#include <string>
#include <string_view>

#include "common/text.h"
#include "common/win_path.h"
#include "git/git_locations.h"
#include "git/link_cache.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

bool is_binary_directory(std::string_view name) {
  if (!is_valid_utf8(name)) return false;
  std::string lowered;
  for (char c : name) lowered.push_back(ascii_lower(c));
  return lowered == "cmd" || lowered == "bin" || lowered == "mingw64" || lowered == "mingw32";
}

// A plain file (links followed) at `candidate`, reached through checked resolution.
bool is_git_executable(Os& os, const WinPath& candidate) {
  LinkCache throw_away(kThrowAwayLinkCacheBudget);
  const auto resolved = resolve_path(os, candidate.text(), throw_away);
  if (!resolved) return false;
  const auto metadata = os.metadata(*resolved, /*follow_links=*/true);
  return metadata && !metadata->is_directory() && !metadata->is_name_surrogate();
}

}  // namespace

GitResult<OsString> runtime_prefix(Os& os) {
  const auto git = find_git_executable(os);
  if (!git) return std::unexpected(git.error());
  auto directory = WinPath(*git).parent();
  if (!directory) return refuse(ACCESS_BLOCKED);
  if (const auto name = directory->file_name(); name && is_binary_directory(*name)) {
    directory = directory->parent();
    if (!directory) return refuse(ACCESS_BLOCKED);
  }
  static constexpr std::array<std::string_view, 2> kMingwTrees{"mingw64", "mingw32"};
  for (const std::string_view tree : kMingwTrees) {
    const WinPath candidate = directory->join(WinPath(tree));
    if (is_git_executable(os, candidate.join(WinPath("bin/git.exe")))) return candidate.text();
  }
  return directory->text();
}

}  // namespace okapi
