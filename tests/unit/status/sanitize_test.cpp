#include "status/sanitize.h"

#include <gtest/gtest.h>

#include <string>

namespace okapi {
namespace {

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(SanitizeDisplayText, DropsHiddenCharactersAndKeepsTheRest) {
  struct Row {
    std::string in;
    std::optional<std::string> out;
  };
  const Row rows[] = {
      {"Opus", "Opus"},
      {"A\xE2\x80\x8B"
       "B",
       "AB"},  // U+200B
      {"a\tb", "ab"},
      {"  spaced  out ", "  spaced  out "},
      {std::string("\x00\x1f\x7f", 3), std::nullopt},
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\xC2\xA0"},  // C1 gone, U+00A0 kept
      {"\xE2\x80\x8B\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAE", std::nullopt},
      {"\xE2\x81\xA6x\xE2\x81\xA9", "x"},  // isolates
      {"\xE2\x80\x90\xE2\x80\xA9\xE2\x81\xA5",
       "\xE2\x80\x90\xE2\x80\xA9\xE2\x81\xA5"},  // neighbours
      {"\xEF\xBB\xBFname", "name"},              // U+FEFF
      {"\x1b[31mred\x1b[0m", "[31mred[0m"},
      {"", std::nullopt},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // astral kept whole
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.in));
    EXPECT_EQ(sanitize_display_text(row.in), row.out);
  }
}

TEST(SanitizeDisplayText, KeepsAtMost256Characters) {
  EXPECT_EQ(sanitize_display_text(repeat("a", 300)), repeat("a", 256));
  const std::string cyrillic = "\xD0\x96";  // Ж
  const auto cut = sanitize_display_text(repeat(cyrillic, 300));
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, repeat(cyrillic, 256));
  EXPECT_EQ(cut->size(), 512u);
  // Dropped characters do not count towards the limit.
  EXPECT_EQ(sanitize_display_text(repeat("\t", 100) + repeat("b", 256) + "c"), repeat("b", 256));
}

}  // namespace
}  // namespace okapi
