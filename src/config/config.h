#pragma once
// The terminal configuration (config.json): the top-level record, its reader,
// its defaults and the normalisation applied after a successful read.
//
//   read_config_document("{}")                => default_config()
//   read_config_document("[2, \"ru\"]")       => version 2, Russian, the rest default
//   read_config_document("{\"version\":-1}")  => "invalid value: integer `-1`, expected u32"

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/ui_language.h"
#include "config/agent_records.h"
#include "config/display_records.h"
#include "config/terminal_records.h"

namespace okapi {

// Action name -> its key combinations; neither is checked.
using Hotkeys = std::map<std::string, std::vector<std::string>>;

struct Config {
  std::uint32_t version = 1;
  UiLanguage language = UiLanguage::English;
  FontConfig font;
  // "Тёмная" ("dark"), the terminal's built-in scheme, spelled in UTF-8 bytes.
  std::string color_scheme = "\xD0\xA2\xD1\x91\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x8F";
  std::vector<SchemeConfig> custom_color_schemes;
  std::string default_profile = "git-bash";
  std::vector<ProfileConfig> profiles;
  TerminalConfig terminal;
  Hotkeys hotkeys;
  ClaudeStatusConfig claude_status;
  QuotaConfig quota;
  bool restore_session = true;
  bool restore_agents = false;
  WorkspaceConfig workspace;

  friend bool operator==(const Config&, const Config&) = default;
};

struct ConfigReadError {
  std::string message;
  std::uint32_t line = 0;    // 1-based
  std::uint32_t column = 0;  // 1-based
};

// Reads one whole document (byte-order mark already removed): the Config value,
// then only white space. Never returns a partly filled record.
[[nodiscard]] std::expected<Config, ConfigReadError> read_config_document(std::string_view text);

// What reading "{}" yields.
[[nodiscard]] Config default_config();

// Limits applied after a successful read.
inline constexpr float kMinFontSize = 6.0F;
inline constexpr float kMaxFontSize = 48.0F;
inline constexpr float kDefaultFontSize = 15.0F;
inline constexpr std::uint64_t kMaxScrollback = 1000000;

// Clamps font.size (a non-finite size becomes the default) and lowers terminal.scrollback.
void normalize_config(Config& config);

}  // namespace okapi
