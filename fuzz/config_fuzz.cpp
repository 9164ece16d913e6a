// The configuration reader on arbitrary bytes: it must return a record or an
// error, never crash, and a record it returns must normalise into range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto config = okapi::read_config_document(text);
  if (!config) {
    if (config.error().message.empty() || config.error().line == 0) std::abort();
    return 0;
  }
  okapi::normalize_config(*config);
  const float font_size = config->font.size;
  if (!(font_size >= okapi::kMinFontSize && font_size <= okapi::kMaxFontSize)) std::abort();
  if (config->terminal.scrollback > okapi::kMaxScrollback) std::abort();
  return 0;
}
