#include "status/sanitize.h"

#include "common/text.h"

namespace okapi {
bool is_hidden_display_character(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::optional<std::string> sanitize_display_text(std::string_view text) {
  std::string kept;
  std::size_t kept_chars = 0;
  std::size_t pos = 0;
  while (pos < text.size() && kept_chars < kMaxDisplayChars) {
    const std::size_t start = pos;
    const auto c = decode_utf8_at(text, pos);
    if (!c) {
      // Callers pass valid UTF-8; a stray byte is never worth putting on a terminal.
      ++pos;
      continue;
    }
    if (is_hidden_display_character(*c)) continue;
    kept.append(text.substr(start, pos - start));
    ++kept_chars;
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace okapi
