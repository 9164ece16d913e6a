#pragma once
// The status-line segments by the names the configuration gives their switches
// (claudeStatus.lineFields).

#include <array>
#include <string_view>

#include "config/claude_line_fields.h"
#include "status/render.h"

namespace okapi {

inline constexpr std::array<StatusSegment, kStatusSegmentCount> kAllStatusSegments = {
    StatusSegment::Model,    StatusSegment::Dir,      StatusSegment::Branch, StatusSegment::Context,
    StatusSegment::FiveHour, StatusSegment::SevenDay, StatusSegment::Agent,
};

// "model", "dir", "branch", "context", "fiveHour", "sevenDay", "agent"
[[nodiscard]] std::string_view segment_key(StatusSegment segment);

// The switch of `segment` in `fields`.
[[nodiscard]] bool segment_switch(const ClaudeLineFields& fields, StatusSegment segment);

}  // namespace okapi
