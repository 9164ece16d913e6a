// child_spawn <program> [args...]: starts <program> with this child's standard
// handles, prints its process id and exits at once, leaving it running.
#include <string>

#include "child_io.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 2; i < argc; ++i) command_line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return 3;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  okapi::child::write_out(std::to_string(info.dwProcessId) + "\n");
  return 0;
}
