// The parsers of ".git" files, "commondir" files and HEAD texts on arbitrary
// bytes. Checks: nothing crashes; an accepted ".git" or "commondir" target is
// a non-empty part of the text without trailing line ends and reads back the
// same; a target taken as plain has no control character, NUL or white space
// at its ends; a HEAD is judged on its first 255 bytes only; a followed
// symbolic reference is a clean name under "refs/" that parses back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "git/repo_file_text.h"

namespace okapi {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool ends_with_line_end(std::string_view text) {
  return text.ends_with('\n') || text.ends_with('\r');
}

void fuzz_pointer_files(std::string_view text) {
  if (const auto target = parse_gitdir_file(text)) {
    check(text.starts_with("gitdir: ") && !target->empty() && !ends_with_line_end(*target));
    check(parse_gitdir_file("gitdir: " + std::string(*target) + "\r\n") == *target);
  }
  if (const auto target = parse_commondir_file(text)) {
    check(!target->empty() && !ends_with_line_end(*target) && text.starts_with(*target));
  }
  if (is_plain_pointer_target(text)) {
    check(is_valid_utf8(text) && trim_unicode_whitespace(text) == text);
    for (const char c : text) check(static_cast<unsigned char>(c) >= 0x20);
    check(!text.starts_with('~') && text.find("%(") == std::string_view::npos);
  }
}

void fuzz_head(std::string_view text) {
  const bool valid = is_valid_head(text);
  const std::string cut(text.substr(0, kMaxHeadBytes));
  check(is_valid_head(cut) == valid);
  if (text.size() >= kMaxHeadBytes) check(is_valid_head(cut + "tail") == valid);

  const SymrefTarget next = parse_symref(text);
  if (next.kind != SymrefTarget::Kind::Target) return;
  const std::string_view name = next.name;
  check(name.starts_with("refs/") && name.size() > 5);
  check(name.find_first_of("\\:") == std::string_view::npos);
  check(name.find("//") == std::string_view::npos && !name.ends_with('/'));
  check(name.find("/./") == std::string_view::npos && name.find("/../") == std::string_view::npos);
  for (const char c : name) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  const std::string rewritten = "ref: " + std::string(name) + "\n";
  const SymrefTarget again = parse_symref(rewritten);
  check(again.kind == SymrefTarget::Kind::Target && again.name == name);
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  okapi::fuzz_pointer_files(text);
  okapi::fuzz_head(text);
  return 0;
}
