#include <string>

#include "common/win_path.h"
#include "git/alternates.h"
#include "git/check_repository.h"
#include "git/classify_path.h"
#include "git/expand_config_path.h"
#include "git/path_registry.h"

namespace okapi {
namespace {

// "\objects": Git puts it on the drive of its own working directory, which
// need not be the objects directory's.
bool is_root_relative(std::string_view path) {
  const WinPath as_path(path);
  return !as_path.prefix() && as_path.has_root();
}

// With the set full, only a directory already examined may be reached again.
bool known_and_visited(const ScanState& state, std::string_view dir) {
  const auto known = state.registry.raw_index.find(OsString(dir));
  return known != state.registry.raw_index.end() &&
         state.visited_object_directories.contains(
             WinPath(state.registry.records[known->second].path));
}

}  // namespace

GitResult<void> check_object_dirs(Os& os, ScanState& state, std::string_view dir, int depth) {
  if (depth > kMaxAlternatesNesting) return refuse(ACCESS_BLOCKED);
  if (state.visited_object_directories.size() >= kMaxObjectDirectories &&
      !known_and_visited(state, dir)) {
    return refuse(ACCESS_BLOCKED);
  }
  auto resolved = register_path(os, state, dir);
  if (!resolved) return std::unexpected(resolved.error());
  if (state.visited_object_directories.contains(WinPath(*resolved))) return {};
  if (state.visited_object_directories.size() >= kMaxObjectDirectories) {
    return refuse(ACCESS_BLOCKED);
  }
  state.visited_object_directories.insert(WinPath(*resolved));

  if (auto walked = walk_ref_tree(os, state, *resolved, 0); !walked) return walked;

  const OsString alternates_file = WinPath(*resolved).join("info\\alternates").text();
  auto text = read_checked_file(os, state, alternates_file);
  if (!text) return std::unexpected(text.error());
  if (!*text) return {};
  const auto entries = parse_alternates(**text);
  if (!entries) return refuse(ACCESS_BLOCKED);
  for (const std::string& entry : *entries) {
    if (auto classified = classify_path(os, entry); !classified) return classified;
    if (is_root_relative(entry)) return refuse(ACCESS_BLOCKED);
    auto alternate = resolve_against(*resolved, entry);
    if (!alternate) return std::unexpected(alternate.error());
    if (auto checked = check_object_dirs(os, state, *alternate, depth + 1); !checked) {
      return checked;
    }
  }
  return {};
}

}  // namespace okapi
