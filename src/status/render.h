#pragma once
// The one coloured line the helper prints.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ui_language.h"
#include "config/claude_line_fields.h"
#include "status/status_input.h"

namespace okapi {

// The segments in the order the line shows them.
enum class StatusSegment { Model, Dir, Branch, Context, FiveHour, SevenDay, Agent };
inline constexpr std::size_t kStatusSegmentCount = 7;
using StatusSegments = std::array<std::optional<std::string>, kStatusSegmentCount>;

// Each segment as the line shows it (colours included); nullopt when its switch
// is off or its value is missing. Indexed by StatusSegment.
[[nodiscard]] StatusSegments render_status_segments(const StatusInput& input,
                                                    const ClaudeLineFields& fields,
                                                    const std::optional<std::string>& branch,
                                                    std::uint64_t now_ms, UiLanguage language);

// The segments that exist, joined by a dimmed " | ".
[[nodiscard]] std::string join_status_segments(const StatusSegments& segments);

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
