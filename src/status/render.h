#pragma once
// The one coloured line the helper prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ui_language.h"
#include "config/claude_line_fields.h"
#include "status/status_input.h"

namespace okapi {

// Up to seven segments in a fixed order (model, directory, branch, context,
// five-hour use, seven-day use, agent), each present when its switch is on and
// its value is there, joined by a dimmed " | ". No line terminator; an empty
// text when no segment exists. `branch` is raw (cleaned here).
[[nodiscard]] std::string render_status_line(const StatusInput& input,
                                             const ClaudeLineFields& fields,
                                             const std::optional<std::string>& branch,
                                             std::uint64_t now_ms, UiLanguage language);

// The last component of a directory text; '/' and '\' both separate and
// trailing separators are dropped.
//   "C:\\Users\\me\\project\\" => "project"     "C:\\" => "C:"     "/" => ""
[[nodiscard]] std::string_view directory_name(std::string_view cwd);

// Colour of a percentage already limited to 0..100: red from 85, yellow from 60,
// green below.
[[nodiscard]] std::string_view percent_colour(double percent);

}  // namespace okapi
