// The reference side of a repository: the HEAD chain, reference trees and the
// top of the Git and common directories.
#include <set>
#include <string>

#include "common/win_path.h"
#include "git/check_repository.h"
#include "git/path_registry.h"
#include "git/repo_file_text.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

OsString joined(std::string_view dir, std::string_view name) {
  return WinPath(dir).join(WinPath(name)).text();
}

// Git reads a symbolic link in a reference chain as a name of its own rather
// than following it; refuse one instead of reading a different file.
GitResult<bool> final_component_is_link(Os& os, ScanState& state, std::string_view raw,
                                        std::string_view resolved) {
  const WinPath raw_path(raw);
  const auto parent = raw_path.parent();
  const auto name = raw_path.file_name();
  if (!parent || !name) return true;
  auto resolved_parent = resolve_path(os, parent->text(), state.link_cache);
  if (!resolved_parent) return std::unexpected(resolved_parent.error());
  return WinPath(joined(*resolved_parent, *name)) != WinPath(resolved);
}

GitResult<void> count_entry(ScanState& state) {
  if (state.directory_entries_seen >= kMaxDirectoryEntriesSeen) return refuse(ACCESS_BLOCKED);
  ++state.directory_entries_seen;
  return {};
}

}  // namespace

GitResult<void> check_head_chain(Os& os, ScanState& state, const RepoLayout& layout) {
  std::set<WinPath> visited;
  OsString file = joined(layout.git_dir, "HEAD");
  for (int files = 0;; ++files) {
    if (files >= kMaxHeadChainFiles) return refuse(ACCESS_BLOCKED);
    auto resolved = register_path(os, state, file);
    if (!resolved) return std::unexpected(resolved.error());
    if (!visited.insert(WinPath(*resolved)).second) return refuse(ACCESS_BLOCKED);

    auto is_link = final_component_is_link(os, state, file, *resolved);
    if (!is_link) return std::unexpected(is_link.error());
    if (*is_link) return refuse(ACCESS_BLOCKED);
    auto text = read_checked_file(os, state, file);
    if (!text) return std::unexpected(text.error());
    if (!*text) return {};  // an unborn branch or a missing reference

    const SymrefTarget next = parse_symref(**text);
    switch (next.kind) {
      case SymrefTarget::Kind::NotSymbolic:
        return {};
      case SymrefTarget::Kind::Invalid:
        return refuse(ACCESS_BLOCKED);
      case SymrefTarget::Kind::Target:
        file =
            joined(is_per_worktree_ref(next.name) ? layout.git_dir : layout.common_dir, next.name);
        break;
    }
  }
}

GitResult<void> walk_ref_tree(Os& os, ScanState& state, std::string_view dir, int depth) {
  if (depth > kMaxRefTreeDepth) return refuse(ACCESS_BLOCKED);
  auto resolved = register_path(os, state, dir);
  if (!resolved) return std::unexpected(resolved.error());
  if (!state.visited_directories.insert(WinPath(*resolved)).second) return {};
  // Listing a cloud folder fetches its entries.
  if (registered_record(state, dir).metadata().is_cloud_placeholder()) {
    return refuse(ACCESS_BLOCKED);
  }

  auto entries = os.list_directory(*resolved);
  if (!entries) {
    if (entries.error().is_not_found()) return {};
    return refuse_with(entries.error().text());
  }
  for (const DirEntry& entry : *entries) {
    if (auto counted = count_entry(state); !counted) return counted;
    if (file_attribute::is_cloud_placeholder(entry.attributes)) return refuse(ACCESS_BLOCKED);
    const OsString path = joined(*resolved, entry.name);
    if ((entry.attributes & file_attribute::kReparsePoint) != 0) {
      // Registering resolves the link, so one that leads to a share is refused here.
      auto target = register_path(os, state, path);
      if (!target) return std::unexpected(target.error());
      const PathRecord& record = registered_record(state, path);
      const FileMetadata meta = record.metadata();
      if (record.present() && meta.is_directory() && !meta.is_name_surrogate()) {
        if (auto walked = walk_ref_tree(os, state, path, depth + 1); !walked) return walked;
      }
    } else if ((entry.attributes & file_attribute::kDirectory) != 0) {
      if (auto walked = walk_ref_tree(os, state, path, depth + 1); !walked) return walked;
    }
  }
  return {};
}

GitResult<void> check_top_level(Os& os, ScanState& state, std::string_view dir) {
  auto resolved = register_path(os, state, dir);
  if (!resolved) return std::unexpected(resolved.error());
  if (!state.listed_top_levels.insert(WinPath(*resolved)).second) return {};
  auto entries = os.list_directory(*resolved);
  if (!entries) {
    if (entries.error().is_not_found()) return {};
    return refuse_with(entries.error().text());
  }
  for (const DirEntry& entry : *entries) {
    if (auto counted = count_entry(state); !counted) return counted;
    if ((entry.attributes & file_attribute::kReparsePoint) != 0 ||
        file_attribute::is_cloud_placeholder(entry.attributes)) {
      return refuse(ACCESS_BLOCKED);
    }
  }
  return {};
}

}  // namespace okapi
