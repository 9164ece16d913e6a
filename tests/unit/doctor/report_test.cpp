#include "doctor/report.h"

#include <gtest/gtest.h>

#include <string>

namespace okapi {
namespace {

TEST(DoctorReport, OutsideTextIsShownSafely) {
  const struct {
    std::string text;
    std::string shown;
  } rows[] = {
      {"C:\\work\\\xD0\xA2\xD1\x91", "C:\\work\\\xD0\xA2\xD1\x91"},  // Cyrillic kept
      {"a\x1b[31mb", "a<U+001B>[31mb"},
      {"tab\there\r\n", "tab<U+0009>here<U+000D><U+000A>"},
      {"x\xE2\x80\xAEy", "x<U+202E>y"},  // right-to-left override
      {"\xC2\x9B"
       "31m",
       "<U+009B>31m"},                       // C1 control sequence introducer
      {"C:\\\xED\xA0\x80", "C:\\<U+D800>"},  // lone surrogate (WTF-8)
      {"C:\\\xFF\xFE", "C:\\<0xFF><0xFE>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    EXPECT_EQ(shown(row.text), row.shown);
  }
  EXPECT_EQ(quoted(" a "), "\" a \"");
}

TEST(DoctorReport, ColourOnlyWhenAsked) {
  const std::string line = "\x1b[36m[Opus]\x1b[0m\x1b[2m | \x1b[0mrepo";
  Report plain(false);
  Report coloured(true);
  EXPECT_EQ(plain.status_text(line), "[Opus] | repo");
  EXPECT_EQ(coloured.status_text(line), line);
  EXPECT_EQ(plain.good("ok"), "ok");
  EXPECT_EQ(coloured.good("ok"), "\x1b[32mok\x1b[0m");
  EXPECT_EQ(coloured.bad("error"), "\x1b[31merror\x1b[0m");
  plain.line("a");
  plain.line("b");
  EXPECT_EQ(plain.text(), "a\nb\n");
}

TEST(DoctorReport, PlacesCountLinesAndCharacters) {
  const std::string text = "{\n  \"colorScheme\": \"\xD0\xA2\xD1\x91\", x\n}";
  // 'x' on line 2 follows 23 characters, two of them Cyrillic (two bytes each).
  const TextPlace place = place_of(text, text.find('x'));
  EXPECT_EQ(place.line, 2U);
  EXPECT_EQ(place.column, 24U);
  EXPECT_EQ(line_of(text, 2), "  \"colorScheme\": \"\xD0\xA2\xD1\x91\", x");
  EXPECT_EQ(line_of("a\r\nb", 1), "a");
  EXPECT_EQ(line_of("a", 5), "");
  // The reader's byte column 26 ends on 'x'.
  EXPECT_EQ(character_column(line_of(text, 2), 26), 24U);
}

TEST(DoctorReport, LongLinesAreCutAroundTheColumn) {
  const std::string line = std::string(300, 'a') + "X" + std::string(300, 'b');
  const std::string cut = excerpt(line, 301);
  EXPECT_TRUE(cut.starts_with("...a"));
  EXPECT_TRUE(cut.ends_with("b..."));
  EXPECT_NE(cut.find('X'), std::string::npos);
  EXPECT_EQ(cut.size(), 160U + 6U);
  EXPECT_EQ(excerpt("short", 2), "short");
  EXPECT_EQ(with_thousands(1048576), "1,048,576");
  EXPECT_EQ(with_thousands(999), "999");
}

}  // namespace
}  // namespace okapi
