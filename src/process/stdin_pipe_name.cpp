#include "process/stdin_pipe_name.h"

#include <string>

namespace okapi {

OsString stdin_pipe_name(std::uint32_t process_id,
                         const std::array<std::byte, kPipeNameRandomBytes>& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  OsString name = "\\\\.\\pipe\\okapi-stdin-";
  name += std::to_string(process_id);
  name += '-';
  // Little-endian: the most significant digits come from the last byte.
  for (auto it = random.rbegin(); it != random.rend(); ++it) {
    const auto byte = std::to_integer<unsigned>(*it);
    name += kHex[byte >> 4];
    name += kHex[byte & 0xF];
  }
  return name;
}

}  // namespace okapi
