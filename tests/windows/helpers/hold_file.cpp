// hold_file <path> <milliseconds>
// Opens the file with no sharing, creates "<path>.held" once it holds it,
// keeps it open for the given time, then closes it. Exit code 0 on success,
// 2 on bad arguments, 3 when the file cannot be opened.
#include <cwchar>
#include <string>

#include "os/win32/unique_handle.h"
#include "os/win32/windows_api.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring path = argv[1];
  const unsigned long hold_ms = std::wcstoul(argv[2], nullptr, 10);

  const okapi::win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                    nullptr));
  if (!file) return 3;
  const okapi::win32::UniqueHandle marker(CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0,
                                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                      nullptr));
  if (!marker) return 3;
  Sleep(hold_ms);
  return 0;
}
