// bench_child [milliseconds]: stays silent that long (0 by default), then exits 0.
#include <cwchar>

#include "os/win32/windows_api.h"

int wmain(int argc, wchar_t** argv) {
  const unsigned long ms = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 0;
  if (ms > 0) Sleep(ms);
  return 0;
}
