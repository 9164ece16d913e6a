#include "config/config.h"
#include "config/record_schemas.h"

namespace okapi {
namespace {

// Arrays and objects open at once while values are read into records, the
// document's own top-level one included. Skipped unknown members are not limited.
constexpr unsigned kMaxOpenContainers = 127;

}  // namespace

std::expected<Config, ConfigReadError> read_config_document(std::string_view text) {
  JsonReader reader(text, kMaxOpenContainers);
  Config config;
  auto read = ValueReader<Config>::read(reader, config);
  if (read) read = reader.finish();
  if (!read) {
    const JsonError& error = read.error();
    return std::unexpected(
        ConfigReadError{error.message, error.position.line, error.position.column});
  }
  return config;
}

}  // namespace okapi
