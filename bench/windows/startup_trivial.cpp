// The yardstick of okapi-status.exe's start-up: a static program that does
// nothing but read its standard input to the end.
#include "os/win32/windows_api.h"

int main() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  static char buffer[65536];
  DWORD got = 0;
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  return 0;
}
