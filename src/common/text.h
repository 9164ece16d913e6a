#pragma once
// UTF-8 checks and the WTF-8 <-> UTF-16 converters used at the Win32 boundary.
//
// OS strings (paths, environment values) are WTF-8: UTF-8 that may also carry an
// unpaired UTF-16 surrogate encoded as three bytes (ED A0..BF xx), so that every
// UTF-16 string the system hands us survives the round trip unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace okapi {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);
// Byte offset of the first sequence that breaks the rule above; nullopt for valid UTF-8.
//   "ab\xFFc" => 2      "ab" => nullopt
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// Decodes one scalar value at `pos` of valid UTF-8 (or WTF-8) and advances `pos`.
// Returns nullopt (and leaves `pos`) at an invalid or truncated sequence.
std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t& pos,
                                       bool allow_surrogates = false);

// Appends the UTF-8 (WTF-8 for surrogates) encoding of `cp`.
void append_utf8(std::string& out, char32_t cp);

// Number of scalar values in valid UTF-8 text.
[[nodiscard]] std::size_t utf8_length(std::string_view text);

// WTF-8 -> UTF-16. Input that is not WTF-8 converts each bad byte to U+FFFD.
[[nodiscard]] std::u16string wtf8_to_utf16(std::string_view wtf8);
// UTF-16 -> WTF-8; unpaired surrogates are kept (as three-byte sequences).
[[nodiscard]] std::string utf16_to_wtf8(std::u16string_view utf16);

// Path text of an OS string: UTF-8 with every unpaired surrogate shown as U+FFFD.
[[nodiscard]] std::string wtf8_to_utf8_lossy(std::string_view wtf8);
// Decodes arbitrary bytes as UTF-8, replacing every invalid sequence by U+FFFD
// (maximal-subpart rule, as most decoders do).
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

// Unicode White_Space property.
[[nodiscard]] bool is_unicode_whitespace(char32_t cp);
// Trims Unicode white space from both ends of valid UTF-8 text.
[[nodiscard]] std::string_view trim_unicode_whitespace(std::string_view text);

// ASCII-only case folding helpers.
[[nodiscard]] char ascii_lower(char c);
[[nodiscard]] bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

}  // namespace okapi
