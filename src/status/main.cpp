// Entry point of okapi-status.exe. Arguments are ignored: the agent's status
// document on standard input is the only request.
#include "os/win32/win32_os.h"
#include "status/helper_main.h"

int wmain() {
  okapi::Win32Os os;
  return okapi::run_status_helper(os, okapi::default_helper_steps());
}
