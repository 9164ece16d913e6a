// child_pipe_thief <pipe name>: connects to the named pipe as a reader before
// its owner does, reports "open ok" (or "open failed <error>"), then reads
// until the pipe ends and reports "read <bytes>".
#include <array>
#include <string>

#include "child_io.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const HANDLE pipe = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    okapi::child::write_out("open failed " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  okapi::child::write_out("open ok\n");
  std::array<char, 65'536> buffer{};
  std::uint64_t total = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
        read == 0)
      break;
    total += read;
  }
  CloseHandle(pipe);
  okapi::child::write_out("read " + std::to_string(total) + "\n");
  return 0;
}
