#include "support/fake_runner.h"

namespace okapi::testing_support {

FakeRunner& FakeRunner::will_return(ProcessOutcome outcome) {
  script_.emplace_back(std::move(outcome));
  return *this;
}

FakeRunner& FakeRunner::will_succeed(std::string stdout_bytes) {
  return will_return(ProcessOutcome{std::move(stdout_bytes), "", true});
}

FakeRunner& FakeRunner::will_fail_with_exit(std::string stderr_bytes) {
  return will_return(ProcessOutcome{"", std::move(stderr_bytes), false});
}

FakeRunner& FakeRunner::will_error(std::string text) {
  script_.emplace_back(std::unexpected(std::move(text)));
  return *this;
}

FakeRunner::Result FakeRunner::run(const ProcessSpec& request) {
  calls_.push_back(request);
  if (script_.empty())
    return std::unexpected(request.label + ": unexpected call to the fake runner");
  Result next = std::move(script_.front());
  script_.pop_front();
  return next;
}

}  // namespace okapi::testing_support
