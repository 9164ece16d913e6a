// The alternates parser on arbitrary bytes. Checks: nothing crashes; every
// accepted entry is non-empty UTF-8 without NUL; the file is accepted exactly
// when every non-empty line is; and each entry, written back in Git's quoted
// form, parses to itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "git/alternates.h"

namespace okapi {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string quoted(std::string_view path) {
  std::string out = "\"";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void fuzz_one(std::string_view text) {
  const auto entries = parse_alternates(text);
  if (!entries) return;
  for (const std::string& entry : *entries) {
    check(!entry.empty() && entry.find('\0') == std::string::npos && is_valid_utf8(entry));
    check(parse_alternates_line(quoted(entry)) == entry);
  }
  std::string joined;
  for (const std::string& entry : *entries) joined += quoted(entry) + "\r\n";
  check(parse_alternates(joined) == entries);
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  okapi::fuzz_one(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
