// The Git configuration parser on arbitrary bytes. Checks: parsing never
// crashes; a text with a NUL byte is refused; an accepted text gives only keys
// of interest with non-empty values; a refusal is ACCESS_BLOCKED; parsing is a
// pure function of its input; and a text stays accepted, with the same entries,
// behind a byte-order mark and with LF line ends turned into CR LF.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "git/git_config_parser.h"

namespace okapi {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<std::string_view, 12> kKeysOfInterest{
    "remote.url",        "remote.pushurl", "remote.pushdefault", "branch.remote",
    "branch.pushremote", "submodule.path", "core.worktree",      "core.attributesfile",
    "core.excludesfile", "core.hookspath", "include.path",       "includeif.path",
};

bool is_key_of_interest(std::string_view key) {
  for (std::string_view known : kKeysOfInterest) {
    if (key == known) return true;
  }
  return false;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR already before the LF would make the pair CR CR LF, which is not the same text.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

void fuzz_one(std::string_view text) {
  const auto parsed = parse_git_config(text);
  const auto again = parse_git_config(text);
  check(parsed.has_value() == again.has_value());
  check(!parsed || text.find('\0') == std::string_view::npos);
  if (!parsed) {
    check(parsed.error() == GitAccessError::from(ACCESS_BLOCKED));
    return;
  }
  check(*parsed == *again);
  for (const ConfigEntry& entry : *parsed) {
    check(is_key_of_interest(entry.key));
    check(!entry.value.empty());
  }
  const bool starts_with_mark = text.starts_with("\xEF\xBB\xBF");
  if (!starts_with_mark) {
    const auto marked = parse_git_config("\xEF\xBB\xBF" + std::string(text));
    check(marked.has_value() && *marked == *parsed);
  }
  if (text.find('\r') == std::string_view::npos) {
    const auto crlf = parse_git_config(with_crlf(text));
    check(crlf.has_value() && *crlf == *parsed);
  }
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  okapi::fuzz_one(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
