#include "config/agent_records.h"

#include "config/json_value_equal.h"

namespace okapi {

bool operator==(const ClaudeStatusConfig& a, const ClaudeStatusConfig& b) {
  const bool same_previous =
      a.previous_status_line.has_value() == b.previous_status_line.has_value() &&
      (!a.previous_status_line ||
       json_value_equal(*a.previous_status_line, *b.previous_status_line));
  return a.enabled == b.enabled && a.declined_command == b.declined_command && same_previous &&
         a.installed_command == b.installed_command &&
         a.installed_settings_path == b.installed_settings_path && a.badge == b.badge &&
         a.line_fields == b.line_fields && a.badge_fields == b.badge_fields;
}

}  // namespace okapi
