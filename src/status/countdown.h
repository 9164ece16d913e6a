#pragma once
// The time left until the five-hour limit resets, as the status line shows it.

#include <cstdint>
#include <optional>
#include <string>

#include "common/ui_language.h"

namespace okapi {

// `resets_at` is seconds since the epoch, or milliseconds when it is 1e12 or
// more; times outside 1e9..4e9 seconds give nullopt. The time left is limited
// to 0..7 days; under an hour only minutes are shown.
//   45 min ahead, English   => "45m"      2 h 5 min ahead => "2h5m"
//   already past            => "0m"       Russian 2 h 5 min => "2ч5м"
[[nodiscard]] std::optional<std::string> reset_countdown(double resets_at, std::uint64_t now_ms,
                                                         UiLanguage language);

}  // namespace okapi
