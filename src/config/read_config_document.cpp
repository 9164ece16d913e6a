#include "config/config.h"
#include "config/record_schemas.h"

namespace okapi {

std::expected<Config, ConfigReadError> read_config_document(std::string_view text) {
  // The reader's open-container limit is the document's: 127 arrays and objects,
  // the top-level one included. Skipped unknown members are not limited.
  JsonReader reader(text, JsonReader::kDefaultMaxDepth);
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
