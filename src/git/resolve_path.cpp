#include "git/resolve_path.h"

#include <cstddef>
#include <string>
#include <vector>

#include "common/win_path.h"
#include "git/classify_path.h"
#include "git/path_text.h"

namespace okapi {
namespace {

// The path as the next pass reads it: path text, with a leading \\?\ dropped.
OsString working_text(std::string_view path) {
  std::string text = path_text(path);
  if (text.starts_with("//?/")) text.erase(0, 4);
  return text;
}

void append_name(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path.append(name);
}

GitResult<LinkState> examine(Os& os, const std::string& path, LinkCache& cache) {
  if (const LinkState* known = cache.find(path)) return *known;
  LinkState state;
  auto metadata = os.metadata(path, /*follow_links=*/false);
  if (!metadata) {
    if (!metadata.error().is_not_found()) return refuse_with(metadata.error().text());
    state.kind = LinkState::Kind::Missing;
  } else if (!metadata->is_reparse_point()) {
    state.kind = LinkState::Kind::NotLink;
  } else if (auto target = os.read_link(path)) {
    state.kind = LinkState::Kind::Link;
    state.target = std::move(*target);
  } else {
    state.kind = LinkState::Kind::NotLink;  // a reparse point of another kind
  }
  cache.offer(path, state);
  return state;
}

// Where a link at `at` leads, with the components the walk had not reached yet.
GitResult<OsString> follow_link(Os& os, const std::string& at, const OsString& target,
                                const std::vector<PathComponent>& rest) {
  if (auto allowed = classify_path(os, target); !allowed) return std::unexpected(allowed.error());
  WinPath next;
  if (WinPath(target).is_absolute()) {
    next = WinPath(target);
  } else {
    auto parent = WinPath(at).parent();
    if (!parent) return refuse(NETWORK_REFUSAL);
    next = parent->join(WinPath(target));
  }
  std::string text = next.text();
  for (const PathComponent& component : rest) {
    switch (component.kind) {
      case ComponentKind::Prefix:
        text.append(component.text);
        break;
      case ComponentKind::Root:
        text.push_back('\\');
        break;
      case ComponentKind::CurDir:
        append_name(text, ".");
        break;
      case ComponentKind::ParentDir:
        append_name(text, "..");
        break;
      case ComponentKind::Normal:
        append_name(text, component.text);
        break;
    }
  }
  return working_text(text);
}

struct PassResult {
  bool finished = false;
  OsString path;  // the result when finished, otherwise the next working path
};

// One walk over the components of `working`, following at most one link.
GitResult<PassResult> walk_once(Os& os, const OsString& working, LinkCache& cache) {
  const WinPath path(working);
  const std::vector<PathComponent> components = path.components();
  std::string resolved;
  std::vector<std::size_t> before_name;  // length of `resolved` before each name
  for (std::size_t i = 0; i < components.size(); ++i) {
    const PathComponent& component = components[i];
    switch (component.kind) {
      case ComponentKind::Prefix:
        resolved.append(component.text);
        continue;
      case ComponentKind::CurDir:
        continue;
      case ComponentKind::ParentDir:
        if (!before_name.empty()) {
          resolved.resize(before_name.back());
          before_name.pop_back();
        }
        continue;
      case ComponentKind::Root:
        resolved.push_back('\\');
        break;
      case ComponentKind::Normal:
        before_name.push_back(resolved.size());
        append_name(resolved, component.text);
        break;
    }
    auto state = examine(os, resolved, cache);
    if (!state) return std::unexpected(state.error());
    if (state->kind != LinkState::Kind::Link) continue;
    const std::vector<PathComponent> rest(components.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                          components.end());
    auto next = follow_link(os, resolved, state->target, rest);
    if (!next) return std::unexpected(next.error());
    return PassResult{false, std::move(*next)};
  }
  return PassResult{true, std::move(resolved)};
}

}  // namespace

GitResult<OsString> resolve_path(Os& os, std::string_view path, LinkCache& cache) {
  if (auto allowed = classify_path(os, path); !allowed) return std::unexpected(allowed.error());

  OsString working = path_text(path).starts_with("//?/") ? working_text(path) : OsString(path);
  if (!WinPath(working).is_absolute()) {
    auto current = os.current_directory();
    if (!current) return refuse_with(current.error().text());
    working = WinPath(*current).join(WinPath(working)).text();
  }

  for (int passes = 0;; ++passes) {
    if (passes == kMaxResolvePasses) return refuse(ACCESS_BLOCKED);
    if (auto allowed = classify_path(os, working); !allowed)
      return std::unexpected(allowed.error());
    auto pass = walk_once(os, working, cache);
    if (!pass) return std::unexpected(pass.error());
    if (pass->finished) return std::move(pass->path);
    working = std::move(pass->path);
  }
}

}  // namespace okapi
