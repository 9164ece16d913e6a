#include "status/countdown.h"

#include <gtest/gtest.h>

namespace okapi {
namespace {

constexpr std::uint64_t kNowMs = 1'700'000'000'000;
constexpr double kNowSeconds = 1'700'000'000;

TEST(ResetCountdown, TextsInBothLanguages) {
  struct Row {
    double seconds_ahead;
    const char* english;
    const char* russian;
  };
  const Row rows[] = {
      {-120, "0m", "0\xD0\xBC"},  // already past
      {0, "0m", "0\xD0\xBC"},
      {42 * 60, "42m", "42\xD0\xBC"},
      {59 * 60 + 59, "59m", "59\xD0\xBC"},
      {3600, "1h0m",
       "1\xD1\x87"
       "0\xD0\xBC"},
      {2 * 3600 + 5 * 60, "2h5m",
       "2\xD1\x87"
       "5\xD0\xBC"},
      {7 * 24 * 3600, "168h0m",
       "168\xD1\x87"
       "0\xD0\xBC"},
      {30 * 24 * 3600, "168h0m",
       "168\xD1\x87"
       "0\xD0\xBC"},  // limited to seven days
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.english);
    EXPECT_EQ(reset_countdown(kNowSeconds + row.seconds_ahead, kNowMs, UiLanguage::English),
              row.english);
    EXPECT_EQ(reset_countdown(kNowSeconds + row.seconds_ahead, kNowMs, UiLanguage::Russian),
              row.russian);
  }
}

TEST(ResetCountdown, SecondsAndMillisecondsGiveTheSameText) {
  const double reset_seconds = kNowSeconds + 2 * 3600 + 5 * 60;
  EXPECT_EQ(reset_countdown(reset_seconds, kNowMs, UiLanguage::English), "2h5m");
  EXPECT_EQ(reset_countdown(reset_seconds * 1000, kNowMs, UiLanguage::English), "2h5m");
  // A fraction of a second in milliseconds is truncated, not rounded up a minute.
  EXPECT_EQ(reset_countdown(1'700'000'059'999.0, kNowMs, UiLanguage::English), "0m");
  EXPECT_EQ(reset_countdown(1'700'000'060'000.0, kNowMs, UiLanguage::English), "1m");
}

TEST(ResetCountdown, TimesOutsideThePlausibleRangeGiveNothing) {
  EXPECT_EQ(reset_countdown(999'999'999, kNowMs, UiLanguage::English), std::nullopt);
  EXPECT_EQ(reset_countdown(4'000'000'001, kNowMs, UiLanguage::English), std::nullopt);
  EXPECT_EQ(reset_countdown(-1, kNowMs, UiLanguage::English), std::nullopt);
  EXPECT_EQ(reset_countdown(1e300, kNowMs, UiLanguage::English), std::nullopt);  // 1e297 s
  // The range bounds themselves are accepted.
  EXPECT_EQ(reset_countdown(1'000'000'000, kNowMs, UiLanguage::English), "0m");
  EXPECT_EQ(reset_countdown(4'000'000'000, kNowMs, UiLanguage::English), "168h0m");
  EXPECT_EQ(reset_countdown(999'999'999'999, kNowMs, UiLanguage::English), std::nullopt);
}

}  // namespace
}  // namespace okapi
