#pragma once
// The strict JSON pull reader that both documents (the status input and the
// terminal configuration) are read with, in one pass over the text.
//
// Strict: exactly RFC 8259 (no comments, no trailing commas, no byte-order
// mark, no control characters inside strings); numbers too large for a double
// are an error; integers within the signed or unsigned 64-bit range keep their
// exact value; a number below the smallest double reads as 0. Strings must be
// valid UTF-8. A \u escape that leaves a lone surrogate is, in a string that is
// read, an error or U+FFFD as the reader is told; in a skipped value only its
// four hex digits are checked. Every error carries the 1-based line and the
// 1-based byte column where reading stopped.
//
// Usage, for a record in object form:
//   JsonReader r(text);
//   if (auto k = r.peek(); !k) return k.error();           // what comes next
//   r.begin_object();                                      // consumes '{'
//   while (auto name = r.next_member()) {                  // "key" and ':' consumed
//     if (!*name) break;                                   // '}' consumed
//     ... read the value with read_string()/read_number()/... or skip_value()
//   }
// and for arrays begin_array() + next_element() (true: an element follows).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace okapi {

struct JsonPosition {
  std::uint32_t line = 1;    // 1-based
  std::uint32_t column = 0;  // 1-based column of the last byte consumed (0 before any)
};

struct JsonError {
  std::string message;
  JsonPosition position;

  // "message at line L column C"
  [[nodiscard]] std::string text() const;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

enum class JsonKind { Null, False, True, Number, String, Array, Object };

// What a string that is read makes of a \u escape that leaves a lone surrogate
// ("\ud800" alone, or not followed by an escaped low surrogate). JavaScript's
// serialiser writes such escapes for an unpaired UTF-16 unit.
enum class LoneSurrogates {
  kRefuse,   // "lone surrogate in hex escape"
  kReplace,  // U+FFFD in its place
};

// The kind as named in messages: "null", "boolean", "number", "string",
// "sequence" (array) and "map" (object).
[[nodiscard]] std::string_view json_kind_name(JsonKind kind);

struct JsonNumber {
  enum class Form { Unsigned, Signed, Double };
  Form form = Form::Double;  // Unsigned: a non-negative integer literal within 64 bits;
                             // Signed: a negative integer literal within 64 bits;
                             // Double: everything else (fraction, exponent, or too big).
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;  // always set: the correctly rounded double of the text

  [[nodiscard]] double as_double() const { return d; }
};

class JsonReader {
 public:
  static constexpr unsigned kDefaultMaxDepth = 127;

  // `max_depth`: how many arrays and objects may be open at once through
  // begin_object/begin_array; opening one more is "recursion limit exceeded".
  explicit JsonReader(std::string_view text, unsigned max_depth = kDefaultMaxDepth,
                      LoneSurrogates lone_surrogates = LoneSurrogates::kRefuse);

  // Kind of the next value (after white space) without consuming it. Fails at
  // the end of input ("EOF while parsing a value") or on a byte that cannot
  // start a value ("expected value").
  JsonResult<JsonKind> peek();

  JsonResult<void> begin_object();
  // After begin_object or after a member's value: consumes ',' or '}'. Returns
  // the next member name (its ':' consumed) or nullopt when '}' was consumed.
  JsonResult<std::optional<std::string>> next_member();

  JsonResult<void> begin_array();
  // After begin_array or after an element: consumes ',' or ']'. True when an
  // element follows, false when ']' was consumed ("trailing comma" on ",]").
  JsonResult<bool> next_element();

  JsonResult<std::string> read_string();
  JsonResult<bool> read_bool();
  JsonResult<void> read_null();
  JsonResult<JsonNumber> read_number();

  // Skips one whole value of any depth; no recursion and no depth limit. The
  // value must be well-formed, but its numbers are checked for form only (a
  // skipped 1e400 is fine: it is never converted) and its \u escapes for their
  // four hex digits only (a skipped "\ud800" is fine: it is never decoded).
  JsonResult<void> skip_value();

  // After the document's value: only white space may follow ("trailing characters").
  JsonResult<void> finish();

  // The read_* functions refuse a value of another kind with
  // "invalid type: <kind name>, expected <what>" and consume nothing then.

  // Error at the current position, for callers' own checks ("invalid type: ...").
  [[nodiscard]] JsonError error(std::string message) const;
  [[nodiscard]] JsonPosition position() const;
  [[nodiscard]] unsigned depth() const { return depth_; }
  [[nodiscard]] std::size_t offset() const { return pos_; }

 private:
  void skip_whitespace();
  [[nodiscard]] JsonError error_at(std::size_t offset, std::string message) const;
  // "invalid type: <kind of the next value>, expected <expected>" (or the
  // error that the next byte cannot start a value).
  [[nodiscard]] JsonError mismatch(std::string_view expected) const;
  // These start at the first byte of their token and consume it whole; a null
  // `out` only checks the token.
  JsonResult<void> scan_string(std::string* out);
  JsonResult<void> scan_escape(std::string* out);
  JsonResult<void> scan_number(JsonNumber* out);
  JsonResult<void> scan_literal(std::string_view word);
  // A member name and its ':'.
  JsonResult<void> scan_member_name(std::string* out);

  std::string_view text_;
  std::size_t pos_ = 0;
  // Line counting resumes where the last position() stopped, so that callers
  // that note positions as they go do not rescan the text each time.
  mutable std::size_t lines_counted_to_ = 0;
  mutable std::uint32_t line_ = 1;
  mutable std::size_t line_start_ = 0;
  unsigned depth_ = 0;
  unsigned max_depth_;
  LoneSurrogates lone_surrogates_;
  bool expect_first_ = false;  // just after '{' or '[' (no comma expected)
};

}  // namespace okapi
