#include "process/runner_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "common/ui_language.h"
#include "process/stdin_pipe_name.h"

namespace okapi {
namespace {

using namespace std::chrono_literals;

class LanguageGuard {
 public:
  explicit LanguageGuard(UiLanguage language) { set_ui_language(language); }
  ~LanguageGuard() { set_ui_language(UiLanguage::English); }
};

TEST(TimeLimitText, ShowsWholeSecondsInTheLanguageInForce) {
  struct Case {
    std::chrono::nanoseconds limit;
    UiLanguage language;
    const char* expected;
  };
  const Case cases[] = {
      {800ms, UiLanguage::English, "git rev-parse did not respond within 0 s"},
      {30s, UiLanguage::English, "git rev-parse did not respond within 30 s"},
      {1999ms, UiLanguage::English, "git rev-parse did not respond within 1 s"},
      {0ns, UiLanguage::English, "git rev-parse did not respond within 0 s"},
      {-5s, UiLanguage::English, "git rev-parse did not respond within 0 s"},
      {30s, UiLanguage::Russian, "git rev-parse не ответил за 30 с"},
      {800ms, UiLanguage::Russian, "git rev-parse не ответил за 0 с"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const LanguageGuard language(c.language);
    EXPECT_EQ(time_limit_text("git rev-parse", c.limit), c.expected);
  }
}

TEST(ResumeFailureText, ShowsTheStatusAsEightLowerCaseHexDigits) {
  EXPECT_EQ(resume_failure_text(static_cast<std::int32_t>(0xC0000022u)),
            "could not resume suspended child (NTSTATUS 0xc0000022)");
  EXPECT_EQ(resume_failure_text(static_cast<std::int32_t>(0x8000000Au)),
            "could not resume suspended child (NTSTATUS 0x8000000a)");
}

TEST(StdinPipeName, IsProcessIdAndLittleEndianRandomInHex) {
  std::array<std::byte, kPipeNameRandomBytes> random{};
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = std::byte(i);
  random[15] = std::byte{0xAB};
  EXPECT_EQ(stdin_pipe_name(4242, random),
            "\\\\.\\pipe\\okapi-stdin-4242-ab0e0d0c0b0a09080706050403020100");
  EXPECT_EQ(stdin_pipe_name(0, {}), "\\\\.\\pipe\\okapi-stdin-0-00000000000000000000000000000000");
}

}  // namespace
}  // namespace okapi
