#include "config/value_readers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace okapi {
namespace {

// Halfway between the largest float and 2^128: from here on a double rounds to
// infinity (the tie goes to the even neighbour, which is infinity).
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Like the usual display of a double: shortest round-trip digits, no exponent,
// and ".0" on integral values ("1.0", "0.5", "1e39" as all its digits).
std::string double_text(double value) {
  std::array<char, 400> buffer{};
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return "?";
  std::string text(buffer.data(), end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// serde's wording of an unexpected value. Scalars are consumed, so that the
// error points past them and numbers and strings can be shown.
JsonResult<std::string> describe_found(JsonReader& reader, JsonKind found) {
  switch (found) {
    case JsonKind::Null: {
      if (auto null = reader.read_null(); !null) return std::unexpected(null.error());
      return "null";
    }
    case JsonKind::False:
    case JsonKind::True: {
      auto value = reader.read_bool();
      if (!value) return std::unexpected(value.error());
      return *value ? "boolean `true`" : "boolean `false`";
    }
    case JsonKind::Number: {
      auto number = reader.read_number();
      if (!number) return std::unexpected(number.error());
      return number_found_text(*number);
    }
    case JsonKind::String: {
      auto text = reader.read_string();
      if (!text) return std::unexpected(text.error());
      return "string " + quoted(*text);
    }
    case JsonKind::Array:
      return "sequence";
    case JsonKind::Object:
      return "map";
  }
  return "value";
}

JsonError invalid_value(const JsonReader& reader, const JsonNumber& number,
                        std::string_view expected) {
  return reader.error("invalid value: " + number_found_text(number) + ", expected " +
                      std::string(expected));
}

// Non-negative integer literals within the type's range only.
template <class Unsigned>
ReadResult read_unsigned(JsonReader& reader, Unsigned& out, std::string_view expected) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != JsonKind::Number) return std::unexpected(invalid_type(reader, *kind, expected));
  auto number = reader.read_number();
  if (!number) return std::unexpected(number.error());
  switch (number->form) {
    case JsonNumber::Form::Unsigned:
      if (number->u > std::numeric_limits<Unsigned>::max()) {
        return std::unexpected(invalid_value(reader, *number, expected));
      }
      out = static_cast<Unsigned>(number->u);
      return {};
    case JsonNumber::Form::Signed:
      return std::unexpected(invalid_value(reader, *number, expected));
    case JsonNumber::Form::Double:
      break;
  }
  return std::unexpected(reader.error("invalid type: " + number_found_text(*number) +
                                      ", expected " + std::string(expected)));
}

ReadResult read_optional_text(JsonReader& reader, std::optional<std::string>& out,
                              std::string_view expected) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind == JsonKind::Null) {
    if (auto null = reader.read_null(); !null) return null;
    out.reset();
    return {};
  }
  if (*kind != JsonKind::String) return std::unexpected(invalid_type(reader, *kind, expected));
  auto text = reader.read_string();
  if (!text) return std::unexpected(text.error());
  out = std::move(*text);
  return {};
}

}  // namespace

std::string number_found_text(const JsonNumber& number) {
  switch (number.form) {
    case JsonNumber::Form::Unsigned:
      return "integer `" + std::to_string(number.u) + "`";
    case JsonNumber::Form::Signed:
      return "integer `" + std::to_string(number.i) + "`";
    case JsonNumber::Form::Double:
      break;
  }
  return "floating point `" + double_text(number.d) + "`";
}

JsonError invalid_type(JsonReader& reader, JsonKind found, std::string_view expected) {
  auto text = describe_found(reader, found);
  if (!text) return text.error();
  return reader.error("invalid type: " + *text + ", expected " + std::string(expected));
}

ReadResult ValueReader<std::string>::read(JsonReader& reader, std::string& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != JsonKind::String) return std::unexpected(invalid_type(reader, *kind, "a string"));
  auto text = reader.read_string();
  if (!text) return std::unexpected(text.error());
  out = std::move(*text);
  return {};
}

ReadResult ValueReader<bool>::read(JsonReader& reader, bool& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != JsonKind::True && *kind != JsonKind::False) {
    return std::unexpected(invalid_type(reader, *kind, "a boolean"));
  }
  auto value = reader.read_bool();
  if (!value) return std::unexpected(value.error());
  out = *value;
  return {};
}

ReadResult ValueReader<std::uint32_t>::read(JsonReader& reader, std::uint32_t& out) {
  return read_unsigned(reader, out, "u32");
}

ReadResult ValueReader<std::uint64_t>::read(JsonReader& reader, std::uint64_t& out) {
  return read_unsigned(reader, out, "u64");
}

ReadResult ValueReader<float>::read(JsonReader& reader, float& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != JsonKind::Number) return std::unexpected(invalid_type(reader, *kind, "f32"));
  auto number = reader.read_number();
  if (!number) return std::unexpected(number.error());
  const double value = number->as_double();
  if (std::fabs(value) >= kFloatOverflow) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    out = value > 0 ? kInfinity : -kInfinity;
  } else {
    out = static_cast<float>(value);
  }
  return {};
}

ReadResult ValueReader<std::optional<std::string>>::read(JsonReader& reader,
                                                         std::optional<std::string>& out) {
  return read_optional_text(reader, out, "a string");
}

ReadResult read_optional_path(JsonReader& reader, std::optional<std::string>& out) {
  return read_optional_text(reader, out, "path string");
}

ReadResult ValueReader<std::optional<bool>>::read(JsonReader& reader, std::optional<bool>& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind == JsonKind::Null) {
    if (auto null = reader.read_null(); !null) return null;
    out.reset();
    return {};
  }
  bool value = false;
  if (auto read = ValueReader<bool>::read(reader, value); !read) return read;
  out = value;
  return {};
}

ReadResult ValueReader<std::optional<JsonValue>>::read(JsonReader& reader,
                                                       std::optional<JsonValue>& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind == JsonKind::Null) {
    if (auto null = reader.read_null(); !null) return null;
    out.reset();
    return {};
  }
  auto value = JsonValue::read(reader, JsonValue::Duplicates::kKeepAll);
  if (!value) return std::unexpected(value.error());
  out = std::move(*value);
  return {};
}

}  // namespace okapi
