#include "git/repo_file_text.h"

#include <algorithm>

#include "common/text.h"

namespace okapi {
namespace {

constexpr std::string_view kGitdirPrefix = "gitdir: ";
constexpr std::string_view kRefPrefix = "ref:";
constexpr std::string_view kRefsPrefix = "refs/";
constexpr std::size_t kObjectNameDigits = 40;

// Git's own white space in reference files: space, tab, line feed, carriage return.
bool is_git_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view without_trailing_line_ends(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string_view> parse_gitdir_file(std::string_view text) {
  if (!text.starts_with(kGitdirPrefix)) return std::nullopt;
  const std::string_view line = without_trailing_line_ends(text);
  if (line.size() <= kGitdirPrefix.size()) return std::nullopt;
  return line.substr(kGitdirPrefix.size());
}

std::optional<std::string_view> parse_commondir_file(std::string_view text) {
  const std::string_view target = without_trailing_line_ends(text);
  if (target.empty()) return std::nullopt;
  return target;
}

bool is_plain_pointer_target(std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos || !is_valid_utf8(target)) {
    return false;
  }
  if (trim_unicode_whitespace(target).size() != target.size()) return false;
  // No Windows name holds a control character.
  if (std::any_of(target.begin(), target.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return false;
  }
  if (target.front() == '~' || target.find("%(") != std::string_view::npos) return false;
  // Root-relative: Git places it on its own current drive.
  if (target.front() == '\\' || target.front() == '/') {
    // A UNC path is absolute (and refused later for what it is).
    return target.size() >= 2 && (target[1] == '\\' || target[1] == '/');
  }
  // Drive-relative: the drive's own current directory.
  if (target.size() >= 2 && is_ascii_letter(target[0]) && target[1] == ':') {
    return target.size() >= 3 && (target[2] == '\\' || target[2] == '/');
  }
  return true;
}

bool is_valid_head(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxHeadBytes));
  if (text.starts_with(kRefPrefix)) {
    std::string_view rest = text.substr(kRefPrefix.size());
    while (!rest.empty() && is_git_space(rest.front())) rest.remove_prefix(1);
    return rest.starts_with(kRefsPrefix);
  }
  return text.size() >= kObjectNameDigits &&
         std::all_of(text.begin(), text.begin() + kObjectNameDigits, is_hex_digit);
}

SymrefTarget parse_symref(std::string_view text) {
  if (!text.starts_with(kRefPrefix)) return {};
  std::string_view name = text.substr(kRefPrefix.size());
  while (!name.empty() && is_git_space(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_git_space(name.back())) name.remove_suffix(1);
  const SymrefTarget invalid{SymrefTarget::Kind::Invalid, {}};
  if (name.size() <= kRefsPrefix.size() || !name.starts_with(kRefsPrefix)) return invalid;
  if (name.find_first_of("\\:") != std::string_view::npos) return invalid;
  // Control characters, C1 controls included (U+0080 to U+009F are C2 80 to C2 9F).
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return invalid;
    if (c == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return invalid;
    }
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return invalid;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return SymrefTarget{SymrefTarget::Kind::Target, name};
}

bool is_per_worktree_ref(std::string_view name) {
  return name.starts_with("refs/bisect/") || name.starts_with("refs/worktree/") ||
         name.starts_with("refs/rewritten/");
}

}  // namespace okapi
