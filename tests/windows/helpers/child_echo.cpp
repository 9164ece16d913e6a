// Copies standard input to standard output until the input ends, then exits 0.
#include <array>

#include "child_io.h"

int wmain() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::array<char, 65'536> buffer{};
  for (;;) {
    DWORD read = 0;
    // The writer closing its end reads as a broken pipe: that is the end of input too.
    if (!ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
        read == 0)
      break;
    if (!okapi::child::write_out(std::string_view(buffer.data(), read))) return 1;
  }
  return 0;
}
