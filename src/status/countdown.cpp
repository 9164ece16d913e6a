#include "status/countdown.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ui_language.h"

namespace okapi {
namespace {

constexpr double kMillisecondsFrom = 1'000'000'000'000.0;
constexpr double kEarliestSeconds = 1'000'000'000.0;
constexpr double kLatestSeconds = 4'000'000'000.0;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerHour = 3'600'000;
constexpr std::int64_t kLongestShownMs = 7 * 24 * kMsPerHour;

constexpr BilingualText kHourUnit{"h", "\xD1\x87"};    // ч
constexpr BilingualText kMinuteUnit{"m", "\xD0\xBC"};  // м

}  // namespace

std::optional<std::string> reset_countdown(double resets_at, std::uint64_t now_ms,
                                           UiLanguage language) {
  double seconds = resets_at;
  if (seconds >= kMillisecondsFrom) seconds /= 1000.0;
  if (!(seconds >= kEarliestSeconds && seconds <= kLatestSeconds)) return std::nullopt;

  // Both sides stay far inside 64 bits: the reset below 4e12 ms, the clock below 2^63 ms.
  const auto reset_ms = static_cast<std::int64_t>(seconds * 1000.0);
  const auto now = static_cast<std::int64_t>(
      std::min<std::uint64_t>(now_ms, std::numeric_limits<std::int64_t>::max() / 2));
  const std::int64_t left = reset_ms - now;
  const std::int64_t shown = std::clamp<std::int64_t>(left, 0, kLongestShownMs);
  const std::int64_t hours = shown / kMsPerHour;
  const std::int64_t minutes = (shown % kMsPerHour) / kMsPerMinute;

  std::string text;
  if (left >= kMsPerHour) {
    text += std::to_string(hours);
    text += kHourUnit.in(language);
  }
  text += std::to_string(minutes);
  text += kMinuteUnit.in(language);
  return text;
}

}  // namespace okapi
