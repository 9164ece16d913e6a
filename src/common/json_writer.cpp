#include "common/json_writer.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace okapi {
namespace {

// Magnitudes in [1e-5, 1e16) are written in plain decimal notation, like the
// common JSON writers; outside it the shortest form may be scientific.
constexpr double kPlainNotationMin = 1e-5;
constexpr double kPlainNotationLimit = 1e16;
// Longest shortest-round-trip double, fixed or scientific, with room to spare.
constexpr std::size_t kDoubleBuffer = 64;

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape letter of a control character with a short form, or 0.
char short_escape(unsigned char c) {
  switch (c) {
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view value) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(value.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    if (c == '"' || c == '\\') {
      out.push_back(static_cast<char>(c));
    } else if (const char letter = short_escape(c)) {
      out.push_back(letter);
    } else {
      out.append("u00");
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 0xF]);
    }
  }
  out.append(value.data() + run, value.size() - run);
  out.push_back('"');
}

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buffer[kDoubleBuffer];
  const double magnitude = std::fabs(value);
  const bool plain =
      magnitude == 0 || (magnitude >= kPlainNotationMin && magnitude < kPlainNotationLimit);
  const auto result =
      plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out.append(digits);
  // An integral value keeps a fractional part so that it reads back as a double.
  if (digits.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

void JsonWriter::before_value() {
  if (need_comma_) out_.push_back(',');
  need_comma_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  out_.push_back('{');
  need_comma_ = false;
}

void JsonWriter::end_object() {
  out_.push_back('}');
  need_comma_ = true;
}

void JsonWriter::begin_array() {
  before_value();
  out_.push_back('[');
  need_comma_ = false;
}

void JsonWriter::end_array() {
  out_.push_back(']');
  need_comma_ = true;
}

void JsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_.push_back(':');
  need_comma_ = false;
}

void JsonWriter::string(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}

void JsonWriter::number(double value) {
  before_value();
  append_json_double(out_, value);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::null() {
  before_value();
  out_.append("null");
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_.append(value ? "true" : "false");
}

}  // namespace okapi
