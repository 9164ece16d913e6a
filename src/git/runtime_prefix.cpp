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

// The launchers of Git for Windows: they start <top>\mingwNN\bin\git.exe.
bool is_launcher_directory(std::string_view name) {
  std::string lowered;
  for (char c : name) lowered.push_back(ascii_lower(c));
  return lowered == "cmd" || lowered == "bin";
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
  const auto directory = WinPath(*git).parent();
  if (!directory) return refuse(ACCESS_BLOCKED);
  const auto name = directory->file_name();
  if (!name || !is_valid_utf8(*name)) return refuse(ACCESS_BLOCKED);
  const auto above = directory->parent();
  if (!above) return refuse(ACCESS_BLOCKED);
  if (is_launcher_directory(*name)) {
    static constexpr std::array<std::string_view, 2> kMingwTrees{"mingw64", "mingw32"};
    for (const std::string_view tree : kMingwTrees) {
      const WinPath candidate = above->join(WinPath(tree));
      if (is_git_executable(os, candidate.join(WinPath("bin/git.exe")))) return candidate.text();
    }
  }
  // Git itself drops "bin", "libexec/git-core" or "git" from its own directory,
  // comparing the names exactly, and otherwise uses "/mingw64" on the current
  // drive. Only the plain "bin" gives a directory the gate can name too.
  if (*name == "bin") return above->text();
  return refuse(ACCESS_BLOCKED);
}

}  // namespace okapi
