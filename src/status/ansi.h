#pragma once
// The ANSI colour sequences of the status line.

#include <string_view>

namespace okapi::ansi {

inline constexpr std::string_view kCyan = "\x1b[36m";
inline constexpr std::string_view kGreen = "\x1b[32m";
inline constexpr std::string_view kYellow = "\x1b[33m";
inline constexpr std::string_view kRed = "\x1b[31m";
inline constexpr std::string_view kMagenta = "\x1b[35m";
inline constexpr std::string_view kDim = "\x1b[2m";
inline constexpr std::string_view kReset = "\x1b[0m";

}  // namespace okapi::ansi
