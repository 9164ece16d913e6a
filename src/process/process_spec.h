#pragma once
// What one runner call gets and gives back.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "process/command.h"

namespace okapi {

// Most bytes kept of each output stream; the rest is read and thrown away.
inline constexpr std::size_t kOutputCap = 8'388'608;

struct ProcessSpec {
  Command command;
  std::string label;                       // begins every error text, e.g. "git rev-parse"
  std::chrono::nanoseconds time_limit{0};  // for the whole call, measured from its start
  std::optional<std::string> input;        // bytes for standard input; nullopt: the null device
};

struct ProcessOutcome {
  std::string stdout_bytes;  // at most the first kOutputCap bytes
  std::string stderr_bytes;  // at most the first kOutputCap bytes
  bool succeeded = false;    // exit code was 0
};

}  // namespace okapi
