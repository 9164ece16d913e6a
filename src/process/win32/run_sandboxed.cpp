#include "process/runner.h"
#include "process/sandbox_run.h"
#include "process/win32/win32_sandbox_host.h"

namespace okapi {

std::expected<ProcessOutcome, std::string> run_sandboxed(const ProcessSpec& request) {
  win32::Win32SandboxHost host;
  return run_in_sandbox(host, request);
}

}  // namespace okapi
