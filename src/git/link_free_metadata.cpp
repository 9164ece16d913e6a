#include "git/link_free_metadata.h"

#include <string>
#include <vector>

#include "common/win_path.h"
#include "git/link_cache.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

void append_name(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path.append(name);
}

}  // namespace

GitResult<std::optional<FileMetadata>> examine_link_free(Os& os, const OsString& path) {
  auto metadata = os.metadata(path, /*follow_links=*/false);
  if (!metadata) {
    if (metadata.error().is_not_found()) return std::optional<FileMetadata>{};
    return refuse(ACCESS_BLOCKED);
  }
  // Any tag: links lead elsewhere, and the other kinds (cloud files, app
  // execution aliases, dedup...) are filled in or redirected by a driver.
  // A placeholder would be downloaded by the listing or the read that follows.
  if (metadata->is_reparse_point() || metadata->is_cloud_placeholder()) {
    return refuse(ACCESS_BLOCKED);
  }
  return std::optional<FileMetadata>(*metadata);
}

GitResult<std::optional<FileMetadata>> link_free_metadata(Os& os, std::string_view path) {
  // Resolution refuses network and device places, also behind a link, with its
  // own message; its answer is not used further.
  LinkCache throw_away(kThrowAwayLinkCacheBudget);
  if (auto resolved = resolve_path(os, path, throw_away); !resolved) {
    return std::unexpected(resolved.error());
  }

  const WinPath target(path);
  if (!target.is_absolute()) return refuse(ACCESS_BLOCKED);

  // Windows removes "." and ".." as text before it follows anything: a name
  // that ".." cancels is never reached, so it is not examined either.
  std::string built;
  std::vector<std::string_view> names;
  for (const PathComponent& component : target.components()) {
    switch (component.kind) {
      case ComponentKind::Prefix:
        built.append(component.text);
        break;
      case ComponentKind::Root:
        built.push_back('\\');
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        if (!names.empty()) names.pop_back();
        break;
      case ComponentKind::Normal:
        names.push_back(component.text);
        break;
    }
  }

  // The root first ("C:\", not "C:", which is that drive's current directory),
  // then every name down to the path itself.
  auto examined = examine_link_free(os, built);
  for (const std::string_view name : names) {
    if (!examined || !*examined) break;
    append_name(built, name);
    examined = examine_link_free(os, built);
  }
  return examined;
}

}  // namespace okapi
