#pragma once
// The doctor's output: lines of plain text, with a few words in colour when a
// person reads them at a console that shows colour.
//
// Every text that comes from outside (paths, file contents, messages quoting
// them) goes through shown() first, so nothing read can steer the console.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace okapi {

class Report {
 public:
  explicit Report(bool colour) : colour_(colour) {}

  [[nodiscard]] bool colour() const { return colour_; }

  // Appends the text and a line feed.
  void line(std::string_view text);

  // A word for a good outcome (green) or a bad one (red), or the word alone in plain text.
  [[nodiscard]] std::string good(std::string_view word) const;
  [[nodiscard]] std::string bad(std::string_view word) const;
  // Text as the status line colours it: the colours kept, or removed in plain text.
  [[nodiscard]] std::string status_text(std::string_view coloured) const;

  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  bool colour_;
  std::string text_;
};

// Text safe to print: characters that the status line's cleaning would drop
// (controls, zero-width and direction marks) and lone surrogates are shown as
// <U+XXXX>, bytes that are not UTF-8 as <0xNN>; everything else is kept.
//   "a\x1b[31mb" => "a<U+001B>[31mb"      "C:\\\xFF" => "C:\\<0xFF>"
[[nodiscard]] std::string shown(std::string_view text);

// shown() in double quotes, for paths and texts whose ends matter (spaces).
[[nodiscard]] std::string quoted(std::string_view text);

// The text without the colour sequences (ESC '[' ... 'm') the status line uses.
[[nodiscard]] std::string without_colour(std::string_view text);

// Where byte `offset` of `bytes` lies for a person with an editor: 1-based line
// and column, the column counted in characters. The bytes before `offset`
// should be UTF-8; anything else counts byte by byte.
struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};
[[nodiscard]] TextPlace place_of(std::string_view bytes, std::size_t offset);

// The text of line `line_number` (1-based) of `text`, without its line break.
[[nodiscard]] std::string_view line_of(std::string_view text, std::size_t line_number);

// shown() of at most 160 characters of `line` around character `column` (1-based),
// "..." marking what is cut.
[[nodiscard]] std::string excerpt(std::string_view line, std::size_t column);

// The JSON reader counts columns in bytes, up to the last byte it consumed; a
// person counts characters.
[[nodiscard]] std::size_t character_column(std::string_view line, std::size_t byte_column);

// "1,048,576"
[[nodiscard]] std::string with_thousands(std::uint64_t value);

}  // namespace okapi
