#pragma once
// Records read from a declarative table of fields. A record is a JSON object
// (members by key, in any order) or a JSON array (elements in declaration order).
//
//   constexpr FieldSpec<CursorConfig> kCursorFields[] = {
//       field<&CursorConfig::shape>("shape"),
//       field<&CursorConfig::blink>("blink"),
//   };
//
// Object form: unknown members are skipped (at any depth), a repeated key is
// "duplicate field", absent keys keep the record's default, and the first absent
// required field is "missing field". Array form: a short array keeps the
// defaults of the rest ("invalid length" when one of them is required), a long
// one is "trailing characters".

#include <bitset>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "config/value_readers.h"

namespace okapi {

enum class Presence { Defaulted, Required };

template <class Record>
struct FieldSpec {
  std::string_view key;
  ReadResult (*read)(JsonReader&, Record&);
  Presence presence = Presence::Defaulted;
};

// The most fields any record has; seen-flags live in a bitset of this size.
inline constexpr std::size_t kMaxRecordFields = 32;

template <class Record>
struct RecordSpec {
  // Built from the field table itself, so that its length is known here.
  template <std::size_t N>
  constexpr RecordSpec(std::string_view name, std::string_view array_name,
                       const FieldSpec<Record> (&table)[N])
      : description(name), array_description(array_name), fields(table) {
    static_assert(N <= kMaxRecordFields, "the seen-fields bitset cannot track this record");
  }

  std::string_view description;  // "struct SchemeConfig"
  // "struct SchemeConfig with 5 elements"; records with required fields
  std::string_view array_description;
  std::span<const FieldSpec<Record>> fields;
};

// Every record type has a field table, found by its type:
//   const RecordSpec<R>& record_spec(std::type_identity<R>);

template <class M>
struct MemberPointer;
template <class R, class T>
struct MemberPointer<T R::*> {
  using Record = R;
  using Value = T;
};

// One field bound to a data member; its value type chooses the reader unless
// one is given (as for paths).
template <auto Member,
          auto Read = &ValueReader<typename MemberPointer<decltype(Member)>::Value>::read>
constexpr FieldSpec<typename MemberPointer<decltype(Member)>::Record> field(
    std::string_view key, Presence presence = Presence::Defaulted) {
  using Record = typename MemberPointer<decltype(Member)>::Record;
  return {key, [](JsonReader& reader, Record& record) { return Read(reader, record.*Member); },
          presence};
}

// Messages shared by every record reader.
[[nodiscard]] JsonError duplicate_field(const JsonReader& reader, std::string_view key);
[[nodiscard]] JsonError missing_field(const JsonReader& reader, std::string_view key);
[[nodiscard]] JsonError invalid_length(const JsonReader& reader, std::size_t count,
                                       std::string_view expected);

template <class Record>
ReadResult read_record_object(JsonReader& reader, Record& record,
                              const RecordSpec<Record>& schema) {
  if (auto opened = reader.begin_object(); !opened) return opened;
  std::bitset<kMaxRecordFields> seen;
  for (;;) {
    auto name = reader.next_member();
    if (!name) return std::unexpected(name.error());
    if (!*name) break;
    std::size_t index = 0;
    while (index < schema.fields.size() && schema.fields[index].key != **name) ++index;
    if (index == schema.fields.size()) {
      if (auto skipped = reader.skip_value(); !skipped) return skipped;
      continue;
    }
    if (seen[index]) return std::unexpected(duplicate_field(reader, schema.fields[index].key));
    seen[index] = true;
    if (auto read = schema.fields[index].read(reader, record); !read) return read;
  }
  for (std::size_t index = 0; index < schema.fields.size(); ++index) {
    if (schema.fields[index].presence == Presence::Required && !seen[index]) {
      return std::unexpected(missing_field(reader, schema.fields[index].key));
    }
  }
  return {};
}

template <class Record>
ReadResult read_record_array(JsonReader& reader, Record& record, const RecordSpec<Record>& schema) {
  if (auto opened = reader.begin_array(); !opened) return opened;
  for (std::size_t index = 0; index < schema.fields.size(); ++index) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      for (std::size_t rest = index; rest < schema.fields.size(); ++rest) {
        if (schema.fields[rest].presence == Presence::Required) {
          return std::unexpected(invalid_length(reader, index, schema.array_description));
        }
      }
      return {};
    }
    if (auto read = schema.fields[index].read(reader, record); !read) return read;
  }
  auto more = reader.next_element();  // "trailing comma" on ",]"
  if (!more) return std::unexpected(more.error());
  if (*more) return std::unexpected(reader.error("trailing characters"));
  return {};
}

// Reads into a fresh record so that `out` is only replaced by a complete one.
template <class Record>
ReadResult read_record(JsonReader& reader, Record& out, const RecordSpec<Record>& schema) {
  static_assert(std::is_default_constructible_v<Record>);
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  Record record{};
  ReadResult read;
  if (*kind == JsonKind::Object) {
    read = read_record_object(reader, record, schema);
  } else if (*kind == JsonKind::Array) {
    read = read_record_array(reader, record, schema);
  } else {
    return std::unexpected(invalid_type(reader, *kind, schema.description));
  }
  if (!read) return read;
  out = std::move(record);
  return {};
}

template <class Record>
concept HasRecordSpec = requires {
  record_spec(std::type_identity<Record>{});
};

template <class Record>
requires HasRecordSpec<Record>
struct ValueReader<Record> {
  static ReadResult read(JsonReader& reader, Record& out) {
    return read_record(reader, out, record_spec(std::type_identity<Record>{}));
  }
};

}  // namespace okapi
