#pragma once
// The runner's own error texts. Every error of a run reads "<label>: <description>"
// except the time-limit text, which is made in the process-wide UI language.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace okapi {

inline constexpr std::string_view kCannotGeneratePipeName = "cannot generate stdin pipe name";
inline constexpr std::string_view kForeignPipeClient =
    "stdin pipe client does not belong to this process";

// "<label>: <description>".
[[nodiscard]] std::string labelled_error(std::string_view label, std::string_view description);

// N is the whole seconds of the limit; a limit of 0.8 s gives 0.
//   ("git rev-parse", 30 s, English)  =>  "git rev-parse did not respond within 30 s"
//   ("git rev-parse", 30 s, Russian)  =>  "git rev-parse не ответил за 30 с"
[[nodiscard]] std::string time_limit_text(std::string_view label, std::chrono::nanoseconds limit);

//   -1073741819  =>  "could not resume suspended child (NTSTATUS 0xc0000005)"
[[nodiscard]] std::string resume_failure_text(std::int32_t status);

}  // namespace okapi
