#include "status/config_lookup.h"

#include <string_view>

#include "common/text.h"
#include "common/win_path.h"
#include "status/bounded_read.h"

namespace okapi {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

OsString config_file_path(Os& os) {
  // An empty or non-Unicode APPDATA is still used as given.
  const WinPath base = os.get_env("APPDATA").value_or(".");
  return base.join("okapi").join("config.json").text();
}

Config load_terminal_config(Os& os) {
  auto bytes = read_file_bounded(os, config_file_path(os), kMaxConfigFileBytes);
  if (!bytes || !is_valid_utf8(*bytes)) return default_config();
  std::string_view text = *bytes;
  if (text.size() > 2 && text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  auto config = read_config_document(text);
  if (!config) return default_config();
  normalize_config(*config);
  return std::move(*config);
}

}  // namespace okapi
