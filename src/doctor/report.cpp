#include "doctor/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/text.h"
#include "status/ansi.h"
#include "status/sanitize.h"

namespace okapi {
namespace {

constexpr char kEscape = '\x1b';
// Longest excerpt of a line shown around an error, in characters.
constexpr std::size_t kExcerptChars = 160;

std::string code_point_mark(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(c));
  return buffer;
}

std::string byte_mark(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "<0x%02X>", b);
  return buffer;
}

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

void Report::line(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

std::string Report::good(std::string_view word) const {
  if (!colour_) return std::string(word);
  return std::string(ansi::kGreen) + std::string(word) + std::string(ansi::kReset);
}

std::string Report::bad(std::string_view word) const {
  if (!colour_) return std::string(word);
  return std::string(ansi::kRed) + std::string(word) + std::string(ansi::kReset);
}

std::string Report::status_text(std::string_view coloured) const {
  return colour_ ? std::string(coloured) : without_colour(coloured);
}

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const auto c = decode_utf8_at(text, pos, /*allow_surrogates=*/true);
    if (!c) {
      out += byte_mark(static_cast<unsigned char>(text[pos]));
      ++pos;
    } else if (is_hidden_display_character(*c) || is_surrogate(*c)) {
      out += code_point_mark(*c);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += shown(text);
  out += '"';
  return out;
}

std::string without_colour(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
      const auto end = text.find('m', i + 2);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

TextPlace place_of(std::string_view bytes, std::size_t offset) {
  TextPlace place;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((b & 0xC0) != 0x80) {
      // Continuation bytes belong to the character already counted.
      ++place.column;
    }
  }
  return place;
}

// The text of line `line_number` (1-based), without its line break.
std::string_view line_of(std::string_view text, std::size_t line_number) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line_number; ++n) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  std::string_view line = text.substr(start);
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// At most kExcerptChars characters of `line` around character `column` (1-based).
std::string excerpt(std::string_view line, std::size_t column) {
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() <= kExcerptChars) return shown(line);
  const std::size_t first = std::min(column > kExcerptChars / 2 ? column - kExcerptChars / 2 : 0,
                                     starts.size() - kExcerptChars);
  const std::size_t last = first + kExcerptChars;
  const std::size_t from = starts[first];
  const std::size_t to = last < starts.size() ? starts[last] : line.size();
  return (first > 0 ? "..." : "") + shown(line.substr(from, to - from)) +
         (last < starts.size() ? "..." : "");
}

// The reader counts columns in bytes up to the last one it consumed; a person
// counts characters.
std::size_t character_column(std::string_view line, std::size_t byte_column) {
  const auto place = place_of(line, std::min(byte_column, line.size()));
  return std::max<std::size_t>(place.column - 1, 1);
}

std::string with_thousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace okapi
