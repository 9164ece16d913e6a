#pragma once
// Records of the agent status-line integration, the quota settings and the
// workspace settings.

#include <map>
#include <optional>
#include <string>

#include "common/json_value.h"
#include "config/claude_line_fields.h"

namespace okapi {

// The pane badge's switches; unlike the status line it has no directory or branch.
struct ClaudeBadgeFields {
  bool model = true;
  bool context = true;
  bool five_hour = true;
  bool seven_day = true;
  bool agent = true;

  friend bool operator==(const ClaudeBadgeFields&, const ClaudeBadgeFields&) = default;
};

struct ClaudeStatusConfig {
  bool enabled = false;
  std::optional<std::string> declined_command;
  // Any JSON value, kept whole with object members in document order.
  std::optional<JsonValue> previous_status_line;
  std::optional<std::string> installed_command;
  std::optional<std::string> installed_settings_path;  // a path (OS string), any text
  bool badge = true;
  ClaudeLineFields line_fields;
  ClaudeBadgeFields badge_fields;

  friend bool operator==(const ClaudeStatusConfig& a, const ClaudeStatusConfig& b);
};

struct QuotaProviderPrefs {
  std::optional<bool> enabled;  // true, false or not set
  std::map<std::string, bool> windows;

  friend bool operator==(const QuotaProviderPrefs&, const QuotaProviderPrefs&) = default;
};

struct QuotaConfig {
  bool enabled = false;
  std::map<std::string, QuotaProviderPrefs> providers;

  friend bool operator==(const QuotaConfig&, const QuotaConfig&) = default;
};

struct WorkspaceConfig {
  std::optional<std::string> ai_commit_command;
  std::optional<std::string> ai_commit_model;
  bool codex_chatgpt_login = false;

  friend bool operator==(const WorkspaceConfig&, const WorkspaceConfig&) = default;
};

}  // namespace okapi
