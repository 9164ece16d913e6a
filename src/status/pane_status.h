#pragma once
// The pane status file: the same facts as the status line, raw, as a small
// JSON file the terminal reads to draw the pane's badge. Written only when the
// terminal names the folder (OKAPI_STATUS_DIR) and the pane (OKAPI_PANE_ID).
//
//   OKAPI_STATUS_DIR=C:\s  OKAPI_PANE_ID=007  =>  C:\s\007.json, replaced atomically, holding
//   {"model":"Opus","cwd":"C:\\w","branch":null,"contextPct":42.0,"fiveHourPct":null,
//    "fiveHourResetsAt":null,"sevenDayPct":null,"agent":null,"updatedAtMs":1767225600000}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/os.h"
#include "status/status_input.h"

namespace okapi {

inline constexpr std::string_view kPaneIdNotNumeric = "pane id is not numeric";
inline constexpr std::size_t kMaxPaneIdDigits = 20;

struct PaneStatus {
  std::optional<std::string> model;
  std::optional<std::string> cwd;
  std::optional<std::string> branch;  // cleaned
  std::optional<double> context_pct;
  std::optional<double> five_hour_pct;
  std::optional<double> five_hour_resets_at;
  std::optional<double> seven_day_pct;
  std::optional<std::string> agent;
  std::uint64_t updated_at_ms = 0;
};

[[nodiscard]] PaneStatus make_pane_status(const StatusInput& input,
                                          const std::optional<std::string>& branch,
                                          std::uint64_t now_ms);

// Compact JSON, keys in a fixed order, absent values as null.
[[nodiscard]] std::string pane_status_json(const PaneStatus& status);

// Success also when the variables are not both set (nothing to do). An id that
// is not 1 to 20 ASCII digits is refused with "pane id is not numeric".
OsResult<void> write_pane_status(Os& os, const StatusInput& input,
                                 const std::optional<std::string>& branch, std::uint64_t now_ms);

}  // namespace okapi
