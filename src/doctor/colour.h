#pragma once
// Whether the doctor colours its output.
//
//   a console that shows colour sequences, NO_COLOR unset  => colour
//   a pipe or a file (another program reads)               => plain
//   a console without colour sequences, or NO_COLOR=1      => plain

#include <optional>

#include "os/os.h"

namespace okapi {

// What the doctor knows about its standard output.
struct StdoutFacts {
  bool is_console = false;
  // The console interprets ANSI sequences (virtual terminal processing is on).
  bool shows_colour = false;
};

// `no_color` is the NO_COLOR variable: any value but an empty one asks for plain text.
[[nodiscard]] bool use_colour(const StdoutFacts& facts, const std::optional<OsString>& no_color);

}  // namespace okapi
