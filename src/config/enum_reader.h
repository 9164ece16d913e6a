#pragma once
// Enumerations: a string naming the variant, or an object whose one member is
// named by the variant and holds `null`. Spellings are exact; an unknown one is
// "unknown variant" unless the enumeration has a catch-all variant.
//
//   "bar"            => CursorShape::Bar
//   {"bar": null}    => CursorShape::Bar
//   "Bar"            => "unknown variant `Bar`, expected one of `block`, `bar`, `underline`"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "config/value_readers.h"

namespace okapi {

// Specialised for every enumeration:
//   static constexpr std::string_view kNames[];  spellings in declaration order
//   static constexpr E kValues[];                the variant of each spelling
//   static constexpr std::optional<E> kOther;    catch-all for every other spelling
template <class E>
struct EnumSchema;

// Index into `names` of the variant read, or names.size() for the catch-all.
JsonResult<std::size_t> read_enum_variant(JsonReader& reader,
                                          std::span<const std::string_view> names,
                                          bool has_catch_all);

template <class E>
requires std::is_enum_v<E>
struct ValueReader<E> {
  static ReadResult read(JsonReader& reader, E& out) {
    using Schema = EnumSchema<E>;
    auto index = read_enum_variant(reader, Schema::kNames, Schema::kOther.has_value());
    if (!index) return std::unexpected(index.error());
    out = *index < std::size(Schema::kNames) ? Schema::kValues[*index] : *Schema::kOther;
    return {};
  }
};

}  // namespace okapi
