// child_flood <bytes>: writes that many bytes of a known pattern (byte i is
// i mod 251) to standard output, then "done" to standard error, and exits 0.
#include <string>

#include "child_io.h"

int wmain(int argc, wchar_t** argv) {
  constexpr std::uint64_t kChunk = 65'536;
  const std::uint64_t total = okapi::child::number_arg(argc, argv, 1, 10u << 20);
  std::string chunk;
  for (std::uint64_t sent = 0; sent < total; sent += chunk.size()) {
    chunk.clear();
    for (std::uint64_t i = sent; i < total && i < sent + kChunk; ++i)
      chunk += static_cast<char>(i % 251);
    if (!okapi::child::write_out(chunk)) return 1;
  }
  okapi::child::write_err("done");
  return 0;
}
