#pragma once
// The cleaning rule for every text the helper shows or publishes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace okapi {

// Longest cleaned text, in characters (scalar values, not bytes).
inline constexpr std::size_t kMaxDisplayChars = 256;

// Drops control characters (U+0000..U+001F, U+007F..U+009F), zero-width and
// direction marks (U+200B..U+200F), bidirectional embeddings, overrides and
// isolates (U+202A..U+202E, U+2066..U+2069) and U+FEFF; keeps the first 256 of
// the remaining characters with their bytes unchanged. nullopt when nothing is kept.
//   "A\u200BB"   => "AB"
//   "\t\u200B"   => nullopt
//   " a b "      => " a b "
[[nodiscard]] std::optional<std::string> sanitize_display_text(std::string_view text);

// The characters that cleaning drops: controls, zero-width and direction marks.
[[nodiscard]] bool is_hidden_display_character(char32_t c);

}  // namespace okapi
