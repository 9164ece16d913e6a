// child_sleep <milliseconds>: sleeps, never touching its standard input, then exits 0.
#include "child_io.h"

int wmain(int argc, wchar_t** argv) {
  Sleep(static_cast<DWORD>(okapi::child::number_arg(argc, argv, 1, 60'000)));
  return 0;
}
