#include "common/json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "common/text.h"

namespace okapi {
namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kLoneSurrogate = "lone surrogate in hex escape";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Integers up to this value convert to a double exactly.
constexpr std::uint64_t kExactDoubleLimit = std::uint64_t{1} << 53;
constexpr std::uint64_t kSignedMagnitudeLimit = std::uint64_t{1} << 63;
// A larger decimal exponent changes nothing: it over- or underflows anyway.
constexpr long long kExponentSaturation = 1'000'000'000;

// Bytes that end the plain run inside a string: the quote, the backslash,
// control characters and the start of a multi-byte sequence.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  return table;
}();

bool is_whitespace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The kind of value each byte starts; kNoValue for bytes that start none.
constexpr std::uint8_t kNoValue = 0xFF;
constexpr std::array<std::uint8_t, 256> kValueStart = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNoValue);
  table['n'] = static_cast<std::uint8_t>(JsonKind::Null);
  table['f'] = static_cast<std::uint8_t>(JsonKind::False);
  table['t'] = static_cast<std::uint8_t>(JsonKind::True);
  table['"'] = static_cast<std::uint8_t>(JsonKind::String);
  table['['] = static_cast<std::uint8_t>(JsonKind::Array);
  table['{'] = static_cast<std::uint8_t>(JsonKind::Object);
  table['-'] = static_cast<std::uint8_t>(JsonKind::Number);
  for (int digit = '0'; digit <= '9'; ++digit) {
    table[digit] = static_cast<std::uint8_t>(JsonKind::Number);
  }
  return table;
}();

// The low surrogate of an escape \uDC00 to \uDFFF at `at`; nullopt for anything else.
std::optional<char32_t> escaped_low_surrogate_at(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "\\u" || text.size() - at < 6) return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_value(text[i]);
    if (digit < 0) return std::nullopt;
    unit = (unit << 4) | static_cast<char32_t>(digit);
  }
  if (unit < 0xDC00 || unit > 0xDFFF) return std::nullopt;
  return unit;
}

std::optional<JsonKind> kind_of_first_byte(char c) {
  const std::uint8_t kind = kValueStart[static_cast<unsigned char>(c)];
  if (kind == kNoValue) return std::nullopt;
  return static_cast<JsonKind>(kind);
}

// Decimal exponent of the leading non-zero digit of a number whose digits are
// `integer` and `fraction`, times ten to `exponent`. A value that the double
// range cannot hold overflowed when this is at least 0, underflowed otherwise.
long long order_of_magnitude(std::string_view integer, std::string_view fraction,
                             long long exponent) {
  const auto nonzero = [](char c) { return c != '0'; };
  if (auto it = std::find_if(integer.begin(), integer.end(), nonzero); it != integer.end()) {
    return static_cast<long long>(integer.end() - it) - 1 + exponent;
  }
  auto it = std::find_if(fraction.begin(), fraction.end(), nonzero);
  return -static_cast<long long>(it - fraction.begin()) - 1 + exponent;
}

}  // namespace

std::string JsonError::text() const {
  return message + " at line " + std::to_string(position.line) + " column " +
         std::to_string(position.column);
}

std::string_view json_kind_name(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::False:
    case JsonKind::True:
      return "boolean";
    case JsonKind::Number:
      return "number";
    case JsonKind::String:
      return "string";
    case JsonKind::Array:
      return "sequence";
    case JsonKind::Object:
      return "map";
  }
  return "value";
}

JsonReader::JsonReader(std::string_view text, unsigned max_depth, LoneSurrogates lone_surrogates)
    : text_(text), max_depth_(max_depth), lone_surrogates_(lone_surrogates) {}

// ---- positions and errors ----

JsonPosition JsonReader::position() const {
  // Computed on demand: only errors and callers' notes need it, so the
  // scanning loops stay lean.
  if (pos_ < lines_counted_to_) {
    lines_counted_to_ = 0;
    line_ = 1;
    line_start_ = 0;
  }
  for (std::size_t at = lines_counted_to_; at < pos_; ++at) {
    if (text_[at] == '\n') {
      ++line_;
      line_start_ = at + 1;
    }
  }
  lines_counted_to_ = pos_;
  return JsonPosition{line_, static_cast<std::uint32_t>(pos_ - line_start_)};
}

JsonError JsonReader::error(std::string message) const {
  return JsonError{std::move(message), position()};
}

JsonError JsonReader::error_at(std::size_t offset, std::string message) const {
  JsonReader at = *this;
  at.pos_ = std::min(offset, text_.size());
  return at.error(std::move(message));
}

JsonError JsonReader::mismatch(std::string_view expected) const {
  const auto kind = kind_of_first_byte(text_[pos_]);
  if (!kind) return error_at(pos_ + 1, "expected value");
  return error_at(pos_ + 1, "invalid type: " + std::string(json_kind_name(*kind)) + ", expected " +
                                std::string(expected));
}

void JsonReader::skip_whitespace() {
  while (pos_ < text_.size() && is_whitespace(text_[pos_])) ++pos_;
}

// ---- structure ----

JsonResult<JsonKind> JsonReader::peek() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  const auto kind = kind_of_first_byte(text_[pos_]);
  if (!kind) return std::unexpected(error_at(pos_ + 1, "expected value"));
  return *kind;
}

JsonResult<void> JsonReader::begin_object() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (text_[pos_] != '{') return std::unexpected(mismatch("a map"));
  ++pos_;
  if (depth_ >= max_depth_) return std::unexpected(error("recursion limit exceeded"));
  ++depth_;
  expect_first_ = true;
  return {};
}

JsonResult<void> JsonReader::begin_array() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (text_[pos_] != '[') return std::unexpected(mismatch("a sequence"));
  ++pos_;
  if (depth_ >= max_depth_) return std::unexpected(error("recursion limit exceeded"));
  ++depth_;
  expect_first_ = true;
  return {};
}

JsonResult<std::optional<std::string>> JsonReader::next_member() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofObject)));
  const bool first = std::exchange(expect_first_, false);
  if (text_[pos_] == '}') {
    ++pos_;
    --depth_;
    return std::nullopt;
  }
  if (!first) {
    if (text_[pos_] != ',') return std::unexpected(error_at(pos_ + 1, "expected `,` or `}`"));
    ++pos_;
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
    if (text_[pos_] == '}') return std::unexpected(error_at(pos_ + 1, "trailing comma"));
  }
  std::string name;
  if (auto scanned = scan_member_name(&name); !scanned) return std::unexpected(scanned.error());
  return name;
}

JsonResult<bool> JsonReader::next_element() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofList)));
  const bool first = std::exchange(expect_first_, false);
  if (text_[pos_] == ']') {
    ++pos_;
    --depth_;
    return false;
  }
  if (first) return true;
  if (text_[pos_] != ',') return std::unexpected(error_at(pos_ + 1, "expected `,` or `]`"));
  ++pos_;
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (text_[pos_] == ']') return std::unexpected(error_at(pos_ + 1, "trailing comma"));
  return true;
}

JsonResult<void> JsonReader::scan_member_name(std::string* out) {
  if (text_[pos_] != '"') return std::unexpected(error_at(pos_ + 1, "key must be a string"));
  if (auto name = scan_string(out); !name) return name;
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofObject)));
  if (text_[pos_] != ':') return std::unexpected(error_at(pos_ + 1, "expected `:`"));
  ++pos_;
  return {};
}

JsonResult<void> JsonReader::finish() {
  skip_whitespace();
  if (pos_ < text_.size()) return std::unexpected(error_at(pos_ + 1, "trailing characters"));
  return {};
}

// ---- scalars ----

JsonResult<std::string> JsonReader::read_string() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (text_[pos_] != '"') return std::unexpected(mismatch("a string"));
  std::string value;
  if (auto scanned = scan_string(&value); !scanned) return std::unexpected(scanned.error());
  return value;
}

JsonResult<bool> JsonReader::read_bool() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  const char c = text_[pos_];
  if (c != 't' && c != 'f') return std::unexpected(mismatch("a boolean"));
  if (auto word = scan_literal(c == 't' ? "true" : "false"); !word) {
    return std::unexpected(word.error());
  }
  return c == 't';
}

JsonResult<void> JsonReader::read_null() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (text_[pos_] != 'n') return std::unexpected(mismatch("null"));
  return scan_literal("null");
}

JsonResult<JsonNumber> JsonReader::read_number() {
  skip_whitespace();
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  if (kind_of_first_byte(text_[pos_]) != JsonKind::Number) {
    return std::unexpected(mismatch("a number"));
  }
  JsonNumber number;
  if (auto scanned = scan_number(&number); !scanned) return std::unexpected(scanned.error());
  return number;
}

JsonResult<void> JsonReader::scan_literal(std::string_view word) {
  for (const char expected : word) {
    if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
    if (text_[pos_++] != expected) return std::unexpected(error("expected ident"));
  }
  return {};
}

JsonResult<void> JsonReader::scan_string(std::string* out) {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  std::size_t p = pos_ + 1;  // after the opening quote
  std::size_t run = p;       // start of the bytes not yet copied to `out`
  const auto flush = [&] {
    if (out != nullptr && p > run) out->append(data + run, p - run);
  };
  for (;;) {
    while (p < size && !kStringStop[static_cast<unsigned char>(data[p])]) ++p;
    if (p >= size) {
      pos_ = size;
      return std::unexpected(error(std::string(kEofString)));
    }
    const auto c = static_cast<unsigned char>(data[p]);
    if (c == '"') {
      flush();
      pos_ = p + 1;
      return {};
    }
    if (c == '\\') {
      flush();
      pos_ = p + 1;
      if (auto escape = scan_escape(out); !escape) return escape;
      p = run = pos_;
      continue;
    }
    if (c < 0x20) {
      pos_ = p + 1;
      return std::unexpected(
          error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    // A multi-byte sequence: it stays in the run once it is valid UTF-8.
    // Two-byte sequences (Cyrillic and most other alphabets) are checked here.
    if (c >= 0xC2 && c <= 0xDF && p + 1 < size &&
        (static_cast<unsigned char>(data[p + 1]) & 0xC0) == 0x80) {
      p += 2;
      continue;
    }
    std::size_t next = p;
    if (!decode_utf8_at(text_, next)) {
      pos_ = p + 1;
      return std::unexpected(error("invalid unicode code point"));
    }
    p = next;
  }
}

JsonResult<void> JsonReader::scan_escape(std::string* out) {
  const auto read_hex4 = [this]() -> JsonResult<char32_t> {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofString)));
      const int digit = hex_value(text_[pos_++]);
      if (digit < 0) return std::unexpected(error("invalid escape"));
      unit = (unit << 4) | static_cast<char32_t>(digit);
    }
    return unit;
  };
  if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofString)));
  char simple = 0;
  switch (text_[pos_++]) {
    case '"':
      simple = '"';
      break;
    case '\\':
      simple = '\\';
      break;
    case '/':
      simple = '/';
      break;
    case 'b':
      simple = '\b';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'r':
      simple = '\r';
      break;
    case 't':
      simple = '\t';
      break;
    case 'u':
      break;
    default:
      return std::unexpected(error("invalid escape"));
  }
  if (simple != 0) {
    if (out != nullptr) out->push_back(simple);
    return {};
  }
  auto unit = read_hex4();
  if (!unit) return std::unexpected(unit.error());
  // A skipped string is never decoded, so how its escapes pair up does not matter.
  if (out == nullptr) return {};
  char32_t cp = *unit;
  const bool replace = lone_surrogates_ == LoneSurrogates::kReplace;
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    if (!replace) return std::unexpected(error(std::string(kLoneSurrogate)));
    cp = kReplacementCharacter;
  } else if (cp >= 0xD800 && cp <= 0xDBFF) {
    // Only a following escaped low surrogate completes the pair.
    if (const auto low = escaped_low_surrogate_at(text_, pos_)) {
      pos_ += 6;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
    } else if (replace) {
      // What follows is read on its own, another escape included.
      cp = kReplacementCharacter;
    } else if (text_.substr(pos_, 2) != "\\u") {
      return std::unexpected(error_at(pos_ + 1, std::string(kLoneSurrogate)));
    } else {
      pos_ += 2;
      if (auto next = read_hex4(); !next) return std::unexpected(next.error());
      return std::unexpected(error(std::string(kLoneSurrogate)));
    }
  }
  append_utf8(*out, cp);
  return {};
}

JsonResult<void> JsonReader::scan_number(JsonNumber* out) {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  const std::size_t start = pos_;
  std::size_t p = pos_;
  const auto invalid = [&](std::size_t at) {
    return std::unexpected(error_at(at, std::string(kInvalidNumber)));
  };

  const bool negative = data[p] == '-';
  if (negative) ++p;
  const std::size_t integer_start = p;
  std::uint64_t magnitude = 0;
  bool fits = true;
  if (p >= size || !is_digit(data[p])) return invalid(p + 1);
  if (data[p] == '0') {
    ++p;
    if (p < size && is_digit(data[p])) return invalid(p + 1);
  } else {
    constexpr std::uint64_t kSafe = std::numeric_limits<std::uint64_t>::max() / 10;
    constexpr unsigned kLastDigit = std::numeric_limits<std::uint64_t>::max() % 10;
    for (; p < size && is_digit(data[p]); ++p) {
      const auto digit = static_cast<unsigned>(data[p] - '0');
      if (magnitude < kSafe || (magnitude == kSafe && digit <= kLastDigit)) {
        magnitude = magnitude * 10 + digit;
      } else {
        fits = false;
      }
    }
  }
  const std::size_t integer_end = p;

  std::size_t fraction_start = p;
  std::size_t fraction_end = p;
  if (p < size && data[p] == '.') {
    fraction_start = ++p;
    if (p >= size || !is_digit(data[p])) return invalid(p + 1);
    while (p < size && is_digit(data[p])) ++p;
    fraction_end = p;
  }
  long long exponent = 0;
  const bool has_exponent = p < size && (data[p] == 'e' || data[p] == 'E');
  if (has_exponent) {
    ++p;
    bool exponent_negative = false;
    if (p < size && (data[p] == '+' || data[p] == '-')) exponent_negative = data[p++] == '-';
    if (p >= size || !is_digit(data[p])) return invalid(p + 1);
    for (; p < size && is_digit(data[p]); ++p) {
      if (exponent < kExponentSaturation) exponent = exponent * 10 + (data[p] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  pos_ = p;
  if (out == nullptr) return {};

  const bool integral = fraction_end == fraction_start && !has_exponent;
  if (integral && fits && (!negative || magnitude <= kSignedMagnitudeLimit)) {
    if (negative) {
      out->form = JsonNumber::Form::Signed;
      out->i = magnitude == kSignedMagnitudeLimit ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(magnitude);
    } else {
      out->form = JsonNumber::Form::Unsigned;
      out->u = magnitude;
    }
    if (magnitude <= kExactDoubleLimit) {
      const auto exact = static_cast<double>(magnitude);
      out->d = negative ? -exact : exact;
      return {};
    }
  } else {
    out->form = JsonNumber::Form::Double;
  }

  double value = 0;
  const auto [end, ec] = std::from_chars(data + start, data + p, value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports both directions alike: the magnitude tells them apart.
    const long long order =
        order_of_magnitude(text_.substr(integer_start, integer_end - integer_start),
                           text_.substr(fraction_start, fraction_end - fraction_start), exponent);
    if (order >= 0) return std::unexpected(error("number out of range"));
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{} || end != data + p) {
    return invalid(p);
  }
  out->d = value;
  return {};
}

// ---- skipping ----

JsonResult<void> JsonReader::skip_value() {
  // One flag per open container (true: object) instead of recursion; it only
  // grows for containers that hold something.
  std::vector<bool> open;
  for (;;) {
    // One value, or the opening of a container that is not empty.
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
    const char c = text_[pos_];
    JsonResult<void> scanned;
    switch (c) {
      case '{':
      case '[': {
        const bool object = c == '{';
        ++pos_;
        skip_whitespace();
        if (pos_ >= text_.size()) {
          return std::unexpected(error(std::string(object ? kEofObject : kEofList)));
        }
        if (text_[pos_] == (object ? '}' : ']')) {
          ++pos_;
          break;
        }
        open.push_back(object);
        if (object) {
          if (auto name = scan_member_name(nullptr); !name) return name;
        }
        continue;
      }
      case '"':
        scanned = scan_string(nullptr);
        break;
      case 't':
        scanned = scan_literal("true");
        break;
      case 'f':
        scanned = scan_literal("false");
        break;
      case 'n':
        scanned = scan_literal("null");
        break;
      default:
        if (c != '-' && !is_digit(c)) return std::unexpected(error_at(pos_ + 1, "expected value"));
        scanned = scan_number(nullptr);
        break;
    }
    if (!scanned) return scanned;

    // After a value: close containers until one continues with ','.
    for (;;) {
      if (open.empty()) return {};
      const bool object = open.back();
      const char close = object ? '}' : ']';
      skip_whitespace();
      if (pos_ >= text_.size()) {
        return std::unexpected(error(std::string(object ? kEofObject : kEofList)));
      }
      if (text_[pos_] == close) {
        ++pos_;
        open.pop_back();
        continue;
      }
      if (text_[pos_] != ',') {
        return std::unexpected(
            error_at(pos_ + 1, object ? "expected `,` or `}`" : "expected `,` or `]`"));
      }
      ++pos_;
      skip_whitespace();
      if (pos_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
      if (text_[pos_] == close) return std::unexpected(error_at(pos_ + 1, "trailing comma"));
      if (object) {
        if (auto name = scan_member_name(nullptr); !name) return name;
      }
      break;
    }
  }
}

}  // namespace okapi
