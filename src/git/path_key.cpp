#include "git/path_key.h"

#include "common/text.h"
#include "common/win_path.h"

namespace okapi {
namespace {

// Every piece is written with its length first, so no text can imitate a boundary.
void append_piece(std::string& key, char tag, std::string_view text = {}) {
  key.push_back(tag);
  key.append(std::to_string(text.size()));
  key.push_back(':');
  key.append(text);
}

}  // namespace

std::string path_key(std::string_view path) {
  const WinPath win_path(path);
  std::string key;
  key.reserve(path.size() + 16);
  for (const PathComponent& component : win_path.components()) {
    switch (component.kind) {
      case ComponentKind::Prefix: {
        const PathPrefix prefix = *win_path.prefix();
        append_piece(key, 'P', std::to_string(static_cast<int>(prefix.kind)));
        if (prefix.is_disk()) {
          const char letter = prefix.first.empty() ? '\0' : ascii_lower(prefix.first[0]);
          append_piece(key, 'd', std::string_view(&letter, 1));
        } else {
          append_piece(key, 'f', prefix.first);
          append_piece(key, 's', prefix.second);
        }
        break;
      }
      case ComponentKind::Root:
        append_piece(key, 'R');
        break;
      case ComponentKind::CurDir:
        append_piece(key, 'C');
        break;
      case ComponentKind::ParentDir:
        append_piece(key, 'D');
        break;
      case ComponentKind::Normal:
        append_piece(key, 'N', component.text);
        break;
    }
  }
  return key;
}

}  // namespace okapi
