#include "git/path_text.h"

#include <algorithm>

#include "common/text.h"

namespace okapi {

std::string path_text(std::string_view os_path) {
  std::string text = wtf8_to_utf8_lossy(os_path);
  std::ranges::replace(text, '\\', '/');
  return text;
}

std::string path_text_keep_separators(std::string_view os_path) {
  return wtf8_to_utf8_lossy(os_path);
}

}  // namespace okapi
