#include "git/full_path.h"

#include <algorithm>
#include <vector>

#include "common/win_path.h"

namespace okapi {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool ends_in_dot_or_space(std::string_view name) {
  return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

}  // namespace

std::optional<FullPathText> full_path_text(std::string_view absolute) {
  const WinPath path(absolute);
  const std::vector<PathComponent> components = path.components();
  // A final separator keeps the last name as written; only the very end is trimmed.
  const bool trailing_separator = !absolute.empty() && is_separator(absolute.back());
  FullPathText full;
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const PathComponent& component = components[i];
    switch (component.kind) {
      case ComponentKind::Prefix:
        full.text.append(component.text);
        break;
      case ComponentKind::Root:
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        if (names.empty()) {
          full.above_root = true;
        } else {
          names.pop_back();
        }
        break;
      case ComponentKind::Normal: {
        std::string_view name = component.text;
        if (ends_in_dot_or_space(name)) {
          const bool last = i + 1 == components.size() && !trailing_separator;
          if (!last) return std::nullopt;
          while (ends_in_dot_or_space(name)) name.remove_suffix(1);
          if (name.empty()) return std::nullopt;
        }
        names.push_back(name);
        break;
      }
    }
  }
  full.text.push_back('\\');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) full.text.push_back('\\');
    full.text.append(names[i]);
  }
  return full;
}

bool has_literal_names(std::string_view names, bool dot_names) {
  if (names.starts_with('\\')) names.remove_prefix(1);  // the root
  std::size_t start = 0;
  while (start < names.size()) {
    const std::size_t end = std::min(names.find('\\', start), names.size());
    const std::string_view name = names.substr(start, end - start);
    if (name.empty() || name.find('/') != std::string_view::npos) return false;
    if (name == "." || name == "..") {
      if (!dot_names) return false;
    } else if (ends_in_dot_or_space(name)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace okapi
