#pragma once
// Runs of the lower-case mapping table (generated data in unicode_lower_table.cpp).

#include <cstddef>
#include <cstdint>

namespace okapi::unicode_lower_detail {

// Every code point first, first + stride, ..., last maps to itself plus delta.
struct LowerRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

extern const LowerRun kLowerRuns[];
extern const std::size_t kLowerRunCount;

}  // namespace okapi::unicode_lower_detail
