#pragma once
// A ProcessRunner for unit tests: records every ProcessSpec it is given and
// answers each call with the next scripted result, in order.

#include <deque>
#include <expected>
#include <string>
#include <vector>

#include "process/runner.h"

namespace okapi::testing_support {

class FakeRunner final : public ProcessRunner {
 public:
  using Result = std::expected<ProcessOutcome, std::string>;

  // The next call returns this outcome.
  FakeRunner& will_return(ProcessOutcome outcome);
  // Shorthand: an outcome with this standard output (and error) and exit status.
  FakeRunner& will_succeed(std::string stdout_bytes);
  FakeRunner& will_fail_with_exit(std::string stderr_bytes);
  // The next call returns this error text (for example a time-limit text).
  FakeRunner& will_error(std::string text);

  // Records `request`; returns the next scripted result. A call with nothing
  // scripted returns an error "<label>: unexpected call to the fake runner"
  // (and is recorded), so a test sees the extra call instead of a crash.
  [[nodiscard]] Result run(const ProcessSpec& request) override;

  [[nodiscard]] const std::vector<ProcessSpec>& calls() const { return calls_; }
  [[nodiscard]] std::size_t remaining() const { return script_.size(); }

 private:
  std::deque<Result> script_;
  std::vector<ProcessSpec> calls_;
};

}  // namespace okapi::testing_support
