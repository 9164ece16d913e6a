#pragma once
// The agent's status document, reduced to the seven values the helper uses.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_reader.h"

namespace okapi {

// Longest accepted working-directory text, in characters.
inline constexpr std::size_t kMaxDirectoryChars = 8192;

struct StatusInput {
  std::optional<std::string> model;  // cleaned
  std::optional<std::string> cwd;    // exactly as given: it is used as a path
  std::optional<double> context_pct;
  std::optional<double> five_hour_pct;
  std::optional<double> five_hour_resets_at;  // seconds or milliseconds since the epoch
  std::optional<double> seven_day_pct;
  std::optional<std::string> agent;  // cleaned

  friend bool operator==(const StatusInput&, const StatusInput&) = default;
};

// `text` is valid UTF-8. Fails only when it is not exactly one JSON document
// (at most 127 containers open at once, numbers within the double range);
// a value of the wrong type or shape only leaves its field empty.
//   model               /model/display_name                    string
//   cwd                 /workspace/current_dir, else /cwd      string, directory text rules
//   context_pct         /context_window/used_percentage        number
//   five_hour_pct       /rate_limits/five_hour/used_percentage number
//   five_hour_resets_at /rate_limits/five_hour/resets_at       number
//   seven_day_pct       /rate_limits/seven_day/used_percentage number
//   agent               /agent/name                            string
[[nodiscard]] JsonResult<StatusInput> read_status_input(std::string_view text);

// A usable working-directory text: not empty, no C0 or C1 control character,
// at most 8,192 characters.
[[nodiscard]] bool is_acceptable_directory_text(std::string_view text);

}  // namespace okapi
