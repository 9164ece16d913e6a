#pragma once
// Readers of the value types a configuration field may have. Each reads one
// value at the reader's position into `out`, or fails with a serde-style
// message ("invalid type: null, expected a string") at the current position.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"
#include "common/json_value.h"

namespace okapi {

using ReadResult = JsonResult<void>;

// "invalid type: <what was found>, expected <expected>". Scalars are consumed so
// that the message can show them ("integer `5`", "string \"x\"").
[[nodiscard]] JsonError invalid_type(JsonReader& reader, JsonKind found, std::string_view expected);

// "integer `5`", "integer `-1`" or "floating point `1.0`".
[[nodiscard]] std::string number_found_text(const JsonNumber& number);

// Value types are chosen by the C++ type of the field; records and enumerations
// get their readers from record_reader.h and enum_reader.h.
template <class T>
struct ValueReader;

template <>
struct ValueReader<std::string> {
  static ReadResult read(JsonReader& reader, std::string& out);
};
template <>
struct ValueReader<bool> {
  static ReadResult read(JsonReader& reader, bool& out);
};
template <>
struct ValueReader<std::uint32_t> {
  static ReadResult read(JsonReader& reader, std::uint32_t& out);
};
template <>
struct ValueReader<std::uint64_t> {
  static ReadResult read(JsonReader& reader, std::uint64_t& out);
};
// Any JSON number, rounded to the nearest float; beyond the float range it is an infinity.
template <>
struct ValueReader<float> {
  static ReadResult read(JsonReader& reader, float& out);
};
// `null` is no value.
template <>
struct ValueReader<std::optional<std::string>> {
  static ReadResult read(JsonReader& reader, std::optional<std::string>& out);
};
template <>
struct ValueReader<std::optional<bool>> {
  static ReadResult read(JsonReader& reader, std::optional<bool>& out);
};
// Any value but `null` is kept whole, object members in document order.
template <>
struct ValueReader<std::optional<JsonValue>> {
  static ReadResult read(JsonReader& reader, std::optional<JsonValue>& out);
};

// An optional path held as an OS string: like an optional string, with the
// path's own wording in messages.
ReadResult read_optional_path(JsonReader& reader, std::optional<std::string>& out);

// A JSON array whose elements are each a T.
template <class T>
struct ValueReader<std::vector<T>> {
  static ReadResult read(JsonReader& reader, std::vector<T>& out) {
    auto kind = reader.peek();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::Array) return std::unexpected(invalid_type(reader, *kind, "a sequence"));
    if (auto opened = reader.begin_array(); !opened) return opened;
    std::vector<T> items;
    for (;;) {
      auto more = reader.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      T item{};
      if (auto read = ValueReader<T>::read(reader, item); !read) return read;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return {};
  }
};

// A JSON object whose member values are each a T, ordered by the bytes of the
// key; a repeated name replaces the earlier value.
template <class T>
struct ValueReader<std::map<std::string, T>> {
  static ReadResult read(JsonReader& reader, std::map<std::string, T>& out) {
    auto kind = reader.peek();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != JsonKind::Object) return std::unexpected(invalid_type(reader, *kind, "a map"));
    if (auto opened = reader.begin_object(); !opened) return opened;
    std::map<std::string, T> entries;
    for (;;) {
      auto name = reader.next_member();
      if (!name) return std::unexpected(name.error());
      if (!*name) break;
      T value{};
      if (auto read = ValueReader<T>::read(reader, value); !read) return read;
      entries.insert_or_assign(std::move(**name), std::move(value));
    }
    out = std::move(entries);
    return {};
  }
};

}  // namespace okapi
