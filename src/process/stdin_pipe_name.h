#pragma once
// The name of the private pipe that carries a child's standard input.

#include <array>
#include <cstddef>
#include <cstdint>

#include "os/os.h"

namespace okapi {

inline constexpr std::size_t kPipeNameRandomBytes = 16;

// "\\.\pipe\okapi-stdin-" (as written on Windows), the process id in decimal, "-",
// then the random bytes read as one little-endian 128-bit number in 32
// lower-case hexadecimal digits.
//   (42, {0x01, 0x02, 0, ..., 0, 0xff})  =>
//   \\.\pipe\okapi-stdin-42-ff000000000000000000000000000201
[[nodiscard]] OsString stdin_pipe_name(std::uint32_t process_id,
                                       const std::array<std::byte, kPipeNameRandomBytes>& random);

}  // namespace okapi
