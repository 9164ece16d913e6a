#include "status/config_lookup.h"

#include <string_view>

#include "common/text.h"
#include "common/win_path.h"
#include "os/bounded_read.h"

namespace okapi {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

OsString config_file_path(Os& os) {
  // An empty or non-Unicode APPDATA is still used as given.
  const WinPath base = os.get_env("APPDATA").value_or(".");
  return base.join("okapi").join("config.json").text();
}

std::expected<Config, ConfigLoadError> read_terminal_config(Os& os, const OsString& path) {
  auto bytes = read_file_bounded(os, path, kMaxConfigFileBytes);
  if (!bytes) return std::unexpected(ConfigLoadError{.read = std::move(bytes.error())});
  if (auto bad = first_invalid_utf8(*bytes)) {
    return std::unexpected(ConfigLoadError{.invalid_utf8_at = *bad, .text = std::move(*bytes)});
  }
  std::string_view text = *bytes;
  if (text.size() > 2 && text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  auto config = read_config_document(text);
  if (!config) {
    return std::unexpected(
        ConfigLoadError{.document = std::move(config.error()), .text = std::string(text)});
  }
  normalize_config(*config);
  return std::move(*config);
}

Config load_terminal_config(Os& os) {
  auto config = read_terminal_config(os, config_file_path(os));
  // The reason is dropped: the helper never shows one.
  if (!config) return default_config();
  return std::move(*config);
}

}  // namespace okapi
