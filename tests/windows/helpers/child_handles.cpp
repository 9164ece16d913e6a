// child_handles <handle>: reports on standard output whether its standard
// input is a usable handle ("stdin ok" or "stdin unusable <error>") and
// whether it can signal <handle> (a decimal handle value of its parent's) as an
// event ("event set" or "event unusable <error>"); writes "stderr ok" on
// standard error.
#include <cstdint>
#include <string>

#include "child_io.h"

namespace {

std::string stdin_report() {
  SetLastError(ERROR_SUCCESS);
  if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_UNKNOWN &&
      GetLastError() != ERROR_SUCCESS) {
    return "stdin unusable " + std::to_string(GetLastError()) + "\n";
  }
  return "stdin ok\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const auto value = static_cast<std::uintptr_t>(okapi::child::number_arg(argc, argv, 1, 0));
  // A handle of this process's own that happens to have the same value is not
  // the parent's event: the parent checks the event itself.
  const auto event = reinterpret_cast<HANDLE>(value);
  std::string report = stdin_report();
  if (SetEvent(event)) {
    report += "event set\n";
  } else {
    report += "event unusable " + std::to_string(GetLastError()) + "\n";
  }
  const bool written = okapi::child::write_out(report) && okapi::child::write_err("stderr ok\n");
  return written ? 0 : 1;
}
