// child_spawn <linger ms> <program> [args...]: starts <program> with this
// child's standard handles, prints its process id on standard error, stays
// that long and exits, leaving <program> running.
#include <string>

#include "child_io.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) command_line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return 3;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  okapi::child::write_err(std::to_string(info.dwProcessId) + "\n");
  Sleep(static_cast<DWORD>(okapi::child::number_arg(argc, argv, 1, 0)));
  return 0;
}
