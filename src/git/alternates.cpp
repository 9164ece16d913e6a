#include "git/alternates.h"

#include "common/text.h"

namespace okapi {
namespace {

bool is_octal_digit(char c) {
  return c >= '0' && c <= '7';
}

// The C-style quoting Git writes and reads: the escapes below and three octal
// digits for any byte; the closing quote must end the line.
std::optional<std::string> unquote(std::string_view line) {
  std::string out;
  std::size_t i = 1;  // after the opening quote
  while (i < line.size()) {
    const char c = line[i++];
    if (c == '"') {
      if (i != line.size()) return std::nullopt;  // text after the closing quote
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= line.size()) return std::nullopt;
    const char e = line[i++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      default: {
        if (e < '0' || e > '3' || i + 2 > line.size() || !is_octal_digit(line[i]) ||
            !is_octal_digit(line[i + 1])) {
          return std::nullopt;
        }
        const int value = (e - '0') * 64 + (line[i] - '0') * 8 + (line[i + 1] - '0');
        out += static_cast<char>(value);
        i += 2;
      }
    }
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<std::string> parse_alternates_line(std::string_view line) {
  std::optional<std::string> path =
      line.starts_with('"') ? unquote(line) : std::optional<std::string>(line);
  if (!path || path->empty() || path->find('\0') != std::string::npos || !is_valid_utf8(*path)) {
    return std::nullopt;
  }
  return path;
}

std::optional<std::vector<std::string>> parse_alternates(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    auto entry = parse_alternates_line(line);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace okapi
