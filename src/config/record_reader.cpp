#include "config/record_reader.h"

namespace okapi {

JsonError duplicate_field(const JsonReader& reader, std::string_view key) {
  return reader.error("duplicate field `" + std::string(key) + "`");
}

JsonError missing_field(const JsonReader& reader, std::string_view key) {
  return reader.error("missing field `" + std::string(key) + "`");
}

JsonError invalid_length(const JsonReader& reader, std::size_t count, std::string_view expected) {
  return reader.error("invalid length " + std::to_string(count) + ", expected " +
                      std::string(expected));
}

}  // namespace okapi
