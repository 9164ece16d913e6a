// The JSON reader, value tree and writer on arbitrary bytes. Checks: parsing
// never crashes; an error has a position inside the text; refusing lone
// surrogate escapes adds that one refusal and changes nothing else; skipping
// agrees with parsing that reads them as U+FFFD (apart from the nesting limit
// and number range, which only parsing applies); JSON Pointer finds every
// member by its escaped name; and writing a parsed tree gives text that parses
// back to the same tree.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "common/json_value.h"
#include "common/json_writer.h"

namespace okapi {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string escape_pointer_token(std::string_view name) {
  std::string token;
  for (const char c : name) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token.push_back(c);
    }
  }
  return token;
}

// Every value below `value` is found again by its pointer.
void check_pointers(const JsonValue& root, const JsonValue& value, const std::string& path) {
  check(root.pointer(path) == &value);
  if (const auto* elements = value.as_array()) {
    for (std::size_t i = 0; i < elements->size(); ++i) {
      check_pointers(root, (*elements)[i], path + "/" + std::to_string(i));
    }
  } else if (const auto* members = value.as_object()) {
    for (const auto& [name, member] : *members) {
      check_pointers(root, member, path + "/" + escape_pointer_token(name));
    }
  }
}

void write(JsonWriter& writer, const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null:
      writer.null();
      return;
    case JsonKind::False:
    case JsonKind::True:
      writer.boolean(*value.as_bool());
      return;
    case JsonKind::String:
      writer.string(*value.as_string());
      return;
    case JsonKind::Number: {
      const JsonNumber& number = *value.as_number();
      if (number.form == JsonNumber::Form::Unsigned) {
        writer.unsigned_integer(number.u);
      } else {
        writer.number(number.d);
      }
      return;
    }
    case JsonKind::Array:
      writer.begin_array();
      for (const auto& element : *value.as_array()) write(writer, element);
      writer.end_array();
      return;
    case JsonKind::Object:
      writer.begin_object();
      for (const auto& [name, member] : *value.as_object()) {
        writer.key(name);
        write(writer, member);
      }
      writer.end_object();
      return;
  }
}

bool same(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::Number: {
      const JsonNumber& x = *a.as_number();
      const JsonNumber& y = *b.as_number();
      if (x.form == JsonNumber::Form::Unsigned) return y.form == x.form && y.u == x.u;
      return std::bit_cast<std::uint64_t>(x.d) == std::bit_cast<std::uint64_t>(y.d);
    }
    case JsonKind::String:
      return *a.as_string() == *b.as_string();
    case JsonKind::Array: {
      const auto& x = *a.as_array();
      const auto& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!same(x[i], y[i])) return false;
      }
      return true;
    }
    case JsonKind::Object: {
      const auto& x = *a.as_object();
      const auto& y = *b.as_object();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != y[i].first || !same(x[i].second, y[i].second)) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace okapi;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto parsed =
      JsonValue::parse(text, JsonReader::kDefaultMaxDepth, LoneSurrogates::kReplace);
  const auto strict = JsonValue::parse(text);
  if (strict) {
    check(parsed.has_value() && same(*strict, *parsed));
  } else if (strict.error().message != "lone surrogate in hex escape") {
    // Up to the first error nothing was lone, so both read the same way.
    check(!parsed.has_value() && parsed.error().message == strict.error().message);
  }
  JsonReader skipper(text);
  auto skipped = skipper.skip_value();
  if (skipped) skipped = skipper.finish();

  if (!parsed) {
    const JsonError& error = parsed.error();
    check(!error.message.empty() && error.position.line >= 1 && error.position.column <= size);
    if (error.message != "recursion limit exceeded" && error.message != "number out of range") {
      check(!skipped);
    }
    return 0;
  }
  check(skipped.has_value());

  check_pointers(*parsed, *parsed, "");
  check(parsed->pointer("/model/display_name") == nullptr || parsed->pointer("/model") != nullptr);

  JsonWriter writer;
  write(writer, *parsed);
  const auto reparsed = JsonValue::parse(writer.text());
  check(reparsed.has_value());
  check(same(*parsed, *reparsed));
  return 0;
}
