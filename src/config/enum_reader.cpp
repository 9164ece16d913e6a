#include "config/enum_reader.h"

#include <string>

namespace okapi {
namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`". Built by appending: GCC 12 at -O3
// warns falsely (-Wrestrict) about "`" + std::string.
std::string one_of(std::span<const std::string_view> names) {
  std::string text;
  if (names.size() > 2) text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text.append(names.size() == 2 ? " or " : ", ");
    text.append("`").append(names[i]).append("`");
  }
  return text;
}

JsonResult<std::size_t> find_variant(const JsonReader& reader, std::string_view spelling,
                                     std::span<const std::string_view> names, bool has_catch_all) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == spelling) return i;
  }
  if (has_catch_all) return names.size();
  std::string message = "unknown variant `";
  message.append(spelling).append("`, expected ").append(one_of(names));
  return std::unexpected(reader.error(std::move(message)));
}

// Object form: exactly one member, named by the variant, holding null.
JsonResult<std::size_t> read_variant_object(JsonReader& reader,
                                            std::span<const std::string_view> names,
                                            bool has_catch_all) {
  if (auto opened = reader.begin_object(); !opened) return std::unexpected(opened.error());
  auto name = reader.next_member();
  if (!name) return std::unexpected(name.error());
  if (!*name) return std::unexpected(reader.error("expected value"));
  auto index = find_variant(reader, **name, names, has_catch_all);
  if (!index) return index;
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != JsonKind::Null) return std::unexpected(invalid_type(reader, *kind, "unit"));
  if (auto null = reader.read_null(); !null) return std::unexpected(null.error());
  auto end = reader.next_member();
  if (!end) return std::unexpected(end.error());
  if (*end) return std::unexpected(reader.error("expected value"));
  return index;
}

}  // namespace

JsonResult<std::size_t> read_enum_variant(JsonReader& reader,
                                          std::span<const std::string_view> names,
                                          bool has_catch_all) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  switch (*kind) {
    case JsonKind::String: {
      auto spelling = reader.read_string();
      if (!spelling) return std::unexpected(spelling.error());
      return find_variant(reader, *spelling, names, has_catch_all);
    }
    case JsonKind::Object:
      return read_variant_object(reader, names, has_catch_all);
    default:
      return std::unexpected(reader.error("expected value"));
  }
}

}  // namespace okapi
