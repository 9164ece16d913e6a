#include "git/unicode_lower.h"

#include <algorithm>
#include <span>

#include "common/text.h"
#include "git/unicode_lower_table.h"

namespace okapi {
namespace {

using unicode_lower_detail::LowerRun;

constexpr char32_t kCapitalIWithDotAbove = 0x0130;
constexpr char32_t kCombiningDotAbove = 0x0307;

char32_t lower_one(char32_t cp) {
  const std::span<const LowerRun> runs(unicode_lower_detail::kLowerRuns,
                                       unicode_lower_detail::kLowerRunCount);
  auto after =
      std::upper_bound(runs.begin(), runs.end(), cp,
                       [](char32_t value, const LowerRun& run) { return value < run.first; });
  if (after == runs.begin()) return cp;
  const LowerRun& run = *std::prev(after);
  if (cp > run.last || (cp - run.first) % run.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.push_back(ascii_lower(text[pos]));
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const auto cp = decode_utf8_at(text, pos);
    if (!cp) {  // not UTF-8: keep the byte as it is
      out.push_back(text[start]);
      pos = start + 1;
      continue;
    }
    if (*cp == kCapitalIWithDotAbove) {
      out.push_back('i');
      append_utf8(out, kCombiningDotAbove);
      continue;
    }
    append_utf8(out, lower_one(*cp));
  }
  return out;
}

}  // namespace okapi
