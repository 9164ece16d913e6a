#pragma once
// The lines of an "objects/info/alternates" file: each names another object
// directory. Pure functions of the text; nullopt means the gate refuses it.
//
//   "C:/other/objects"            => "C:/other/objects"   (taken as it is, no trimming)
//   "\"C:/a \\\"b\\\"/objects\""  => "C:/a \"b\"/objects"  (C-style quoting)
//   "\"\\101\""                   => "A"                  (octal escape, first digit 0-3)
//   "\"unterminated", "\"a\"b", "\"\\q\"", "\"\\0\"" => nullopt
//   "\"\"" (nothing inside), a NUL byte, invalid UTF-8  => nullopt
//
// A line that begins with '#' is taken as a path too: checking a path Git
// might skip as a comment costs nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace okapi {

[[nodiscard]] std::optional<std::string> parse_alternates_line(std::string_view line);

// Splits at line feeds (a carriage return before one is dropped; a last line
// without one counts), skips empty lines and parses the others in order;
// nullopt when any line is refused.
[[nodiscard]] std::optional<std::vector<std::string>> parse_alternates(std::string_view text);

}  // namespace okapi
