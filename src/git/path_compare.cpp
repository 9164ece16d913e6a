#include "git/path_compare.h"

#include <string>

#include "common/text.h"
#include "common/win_path.h"
#include "git/path_text.h"
#include "git/unicode_lower.h"

namespace okapi {

bool same_location(std::string_view a, std::string_view b) {
  if (WinPath(a) == WinPath(b)) return true;
  const std::string text_a = path_text(a);
  const std::string text_b = path_text(b);
  return text_a.size() == text_b.size() && equals_ignore_ascii_case(text_a, text_b);
}

bool is_within(std::string_view child, std::string_view parent) {
  const std::string child_text = unicode_lower(path_text(child));
  std::string parent_text = unicode_lower(path_text(parent));
  while (!parent_text.empty() && parent_text.back() == '/') parent_text.pop_back();
  if (parent_text.empty()) return false;
  if (child_text.size() == parent_text.size()) return child_text == parent_text;
  return child_text.size() > parent_text.size() && child_text.starts_with(parent_text) &&
         child_text[parent_text.size()] == '/';
}

}  // namespace okapi
