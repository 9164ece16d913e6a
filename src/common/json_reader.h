#pragma once
// The strict JSON pull reader that both documents (the status input and the
// terminal configuration) are read with, in one pass over the text.
//
// Strict: exactly RFC 8259 (no comments, no trailing commas, no byte-order
// mark, no control characters inside strings); numbers too large for a double
// are an error; integers within the signed or unsigned 64-bit range keep their
// exact value. Every error carries the 1-based line and column where reading
// stopped.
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

// "null", "boolean", "number", "string", "sequence"/"array", "map"/"object" as
// used in messages.
[[nodiscard]] std::string_view json_kind_name(JsonKind kind);

struct JsonNumber {
  enum class Form { Unsigned, Signed, Double };
  Form form = Form::Double;  // Unsigned: a non-negative integer literal within 64 bits;
                             // Signed: a negative integer literal within 64 bits;
                             // Double: everything else (fraction, exponent, or too big).
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;              // always set: the correctly rounded double of the text

  [[nodiscard]] double as_double() const { return d; }
};

class JsonReader {
 public:
  static constexpr unsigned kDefaultMaxDepth = 127;

  // `max_depth`: how many arrays and objects may be open at once through
  // begin_object/begin_array; opening one more is "recursion limit exceeded".
  explicit JsonReader(std::string_view text, unsigned max_depth = kDefaultMaxDepth);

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

  // Skips one whole value of any depth; no recursion and no depth limit.
  JsonResult<void> skip_value();

  // After the document's value: only white space may follow ("trailing characters").
  JsonResult<void> finish();

  // Error at the current position, for callers' own checks ("invalid type: ...").
  [[nodiscard]] JsonError error(std::string message) const;
  [[nodiscard]] JsonPosition position() const;
  [[nodiscard]] unsigned depth() const { return depth_; }
  [[nodiscard]] std::size_t offset() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  unsigned depth_ = 0;
  unsigned max_depth_;
  bool expect_first_ = false;  // just after '{' or '[' (no comma expected)
};

}  // namespace okapi
