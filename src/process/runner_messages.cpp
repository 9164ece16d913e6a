#include "process/runner_messages.h"

#include "common/ui_language.h"

namespace okapi {

std::string labelled_error(std::string_view label, std::string_view description) {
  std::string text(label);
  text += ": ";
  text += description;
  return text;
}

std::string time_limit_text(std::string_view label, std::chrono::nanoseconds limit) {
  static constexpr BilingualText kDidNotRespond{" did not respond within ", " не ответил за "};
  static constexpr BilingualText kSeconds{" s", " с"};
  const auto whole_seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  // A negative limit is reached at once; it reads as no time at all.
  const auto shown = whole_seconds < 0 ? 0 : whole_seconds;
  const UiLanguage language = ui_language();
  std::string text(label);
  text += kDidNotRespond.in(language);
  text += std::to_string(shown);
  text += kSeconds.in(language);
  return text;
}

std::string resume_failure_text(std::int32_t status) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto bits = static_cast<std::uint32_t>(status);
  std::string text = "could not resume suspended child (NTSTATUS 0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(bits >> shift) & 0xF];
  text += ')';
  return text;
}

}  // namespace okapi
