#include "common/text.h"

#include <gtest/gtest.h>

#include <optional>

namespace okapi {
namespace {

TEST(Utf8Validation, AcceptsWellFormedAndRefusesMalformed) {
  struct Row {
    std::string_view bytes;
    bool valid;
  };
  const Row rows[] = {
      {"", true},
      {"plain", true},
      {"\xD0\xA2\xD1\x91", true},   // Тё
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},              // lone continuation
      {"\xE2\x82", false},          // truncated
      {"\xFF", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(is_valid_utf8(row.bytes), row.valid);
  }
}

TEST(Utf8Validation, NamesTheFirstOffendingByte) {
  const struct {
    std::string_view bytes;
    std::optional<std::size_t> offset;
  } rows[] = {
      {"", std::nullopt},
      {"ab\xD0\xA2", std::nullopt},
      {"ab\xFF"
       "c",
       2},
      {"\xD0\xA2\xD0", 2},     // truncated after a whole character
      {"a\xC0\xAF\xFF", 1},    // the first of two faults
      {"abc\xED\xA0\x80", 3},  // an encoded surrogate
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_EQ(first_invalid_utf8(row.bytes), row.offset);
  }
}

TEST(Wtf8, LoneSurrogatesSurviveTheRoundTrip) {
  const std::u16string samples[] = {
      u"C:\\work\\repo", u"\xD800", u"a\xDC00z", u"\xD83D\xDE00", u"\xDBFF\xD800\xDC00",
  };
  for (const auto& s : samples) {
    EXPECT_EQ(wtf8_to_utf16(utf16_to_wtf8(s)), s);
  }
  EXPECT_EQ(utf16_to_wtf8(u"\xD800"), "\xED\xA0\x80");
  EXPECT_EQ(wtf8_to_utf8_lossy("a\xED\xA0\x80z"), "a\xEF\xBF\xBDz");
}

TEST(Utf8Lossy, ReplacesEachMaximalBadSubpartOnce) {
  EXPECT_EQ(utf8_lossy("ok"), "ok");
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");  // one truncated sequence
  EXPECT_EQ(utf8_lossy("\xE2\x82"
                       "A"),
            "\xEF\xBF\xBD"
            "A");
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TrimUnicodeWhitespace, TrimsLineBreaksAndWideSpaces) {
  EXPECT_EQ(trim_unicode_whitespace("main\r\n"), "main");
  EXPECT_EQ(trim_unicode_whitespace("\xE3\x80\x80 x y\xE2\x80\xA8"), "x y");
  EXPECT_EQ(trim_unicode_whitespace(" \t\n"), "");
  EXPECT_EQ(trim_unicode_whitespace("\xE2\x80\x8B"
                                    "x"),
            "\xE2\x80\x8B"
            "x");  // ZWSP is not White_Space
}

}  // namespace
}  // namespace okapi
