#pragma once
// A small JSON value tree, looked up with JSON Pointer (RFC 6901).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/json_reader.h"

namespace okapi {

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;  // document order

  JsonValue() = default;  // null

  [[nodiscard]] JsonKind kind() const;
  [[nodiscard]] bool is_null() const;
  [[nodiscard]] const bool* as_bool() const;
  [[nodiscard]] const JsonNumber* as_number() const;
  [[nodiscard]] const std::string* as_string() const;
  [[nodiscard]] const Array* as_array() const;
  [[nodiscard]] const Object* as_object() const;

  // Member by exact name (the last one when names repeat); nullptr when absent.
  [[nodiscard]] const JsonValue* member(std::string_view name) const;
  // RFC 6901: "" is the value itself; "~1" is '/', "~0" is '~'; array indexes
  // are decimal without leading zeros. nullptr when any step fails.
  [[nodiscard]] const JsonValue* pointer(std::string_view json_pointer) const;

  // Reads one value at the reader's position (the reader's depth limit applies;
  // reading does not recurse, but destroying a tree does, so keep the limit
  // modest). kReplace: a repeated member keeps the place of its first
  // occurrence and takes the later value (status document); kKeepAll keeps
  // every member in document order.
  enum class Duplicates { kReplace, kKeepAll };
  static JsonResult<JsonValue> read(JsonReader& reader, Duplicates duplicates);

  // Parses a whole document: one value, then only white space. A repeated
  // member replaces the earlier one.
  static JsonResult<JsonValue> parse(std::string_view text,
                                     unsigned max_depth = JsonReader::kDefaultMaxDepth,
                                     LoneSurrogates lone_surrogates = LoneSurrogates::kRefuse);

  std::variant<std::monostate, bool, JsonNumber, std::string, Array, Object> data;
};

}  // namespace okapi
