#include "git/path_compare.h"

#include <gtest/gtest.h>

#include "common/win_path.h"
#include "git/path_key.h"
#include "git/unicode_lower.h"

namespace okapi {
namespace {

struct PairCase {
  const char* a;
  const char* b;
  bool expected;
};

TEST(SameLocation, ComponentEqualityOrAsciiCaseInsensitiveText) {
  const PairCase cases[] = {
      {"C:\\a\\b", "C:/a//b", true},        // separators alike, repeats ignored
      {"C:\\a\\b\\", "C:\\a\\b", true},     // trailing separator makes no component
      {"c:\\a", "C:\\a", true},             // drive letters ignore case
      {"C:\\Repo", "c:\\repo", true},       // same length, ASCII case ignored
      {"C:\\Repo\\", "c:\\repo", false},    // different component names and lengths
      {"C:\\\u00C4", "C:\\\u00E4", false},  // only ASCII case is ignored
      {"C:\\a", "C:\\b", false},
      {"C:\\a\\..\\b", "C:\\b", false},                  // no lexical normalisation
      {"C:\\a\xED\xA0\x80", "C:\\a\xEF\xBF\xBD", true},  // a lone surrogate reads as U+FFFD
  };
  for (const PairCase& row : cases) {
    SCOPED_TRACE(std::string(row.a) + " | " + row.b);
    EXPECT_EQ(same_location(row.a, row.b), row.expected);
    EXPECT_EQ(same_location(row.b, row.a), row.expected);
  }
}

TEST(IsWithin, TextualPrefixAfterUnicodeLowering) {
  const PairCase cases[] = {
      {"C:\\Work\\Sub", "c:/work/", true},
      {"C:\\work", "C:\\work", true},
      {"C:\\work\\", "C:\\work", true},  // parent followed by a separator
      {"C:\\workshop", "C:\\work", false},
      {"C:\\work", "C:\\work\\sub", false},
      {"C:\\x", "/", false},  // a parent of separators only
      {"C:\\x", "", false},
      {"/x", "///", false},
      {"C:\\\u00C4RGER\\x", "c:\\\u00E4rger", true},      // non-ASCII letters fold too
      {"C:\\\u0394\u03A3\\x", "C:\\\u03B4\u03C3", true},  // Greek capitals
      {"C:\\\u0130\\x", "c:\\i\u0307", true},             // İ lowers to two code points
      {"C:\\\u0130", "c:\\i", false},
      {"C:\\\u212A", "C:\\k", true},  // KELVIN SIGN lowers to k
  };
  for (const PairCase& row : cases) {
    SCOPED_TRACE(std::string(row.a) + " in " + row.b);
    EXPECT_EQ(is_within(row.a, row.b), row.expected);
  }
}

TEST(PathKey, EqualExactlyWhenThePathsAreEqual) {
  const char* paths[] = {"C:\\a\\b",
                         "c:/a//b/",
                         "C:\\A\\b",
                         "C:a\\b",
                         "\\a\\b",
                         "a\\b",
                         "\\\\?\\C:\\a\\b",
                         "\\\\srv\\sh\\a",
                         "//srv/sh/a",
                         "\\\\srv\\SH\\a",
                         "C:\\a\\..\\b",
                         "C:\\a\\.\\b",
                         "a1:b",
                         "C:\\1:b",
                         "",
                         "\\\\?\\UNC\\srv\\sh\\a"};
  for (const char* a : paths) {
    for (const char* b : paths) {
      SCOPED_TRACE(std::string(a) + " | " + b);
      EXPECT_EQ(path_key(a) == path_key(b), WinPath(a) == WinPath(b));
    }
  }
}

TEST(UnicodeLower, MapsRunsAndLeavesOthers) {
  EXPECT_EQ(unicode_lower("ABC xyz 123"), "abc xyz 123");
  EXPECT_EQ(unicode_lower("\u0100\u0101\u0102"), "\u0101\u0101\u0103");  // stride-2 run
  EXPECT_EQ(unicode_lower("\u0410\u042F\u0401"), "\u0430\u044F\u0451");  // Cyrillic
  EXPECT_EQ(unicode_lower("\U00010400"), "\U00010428");                  // Deseret, four bytes
  EXPECT_EQ(unicode_lower("\u00DF\u4E2D"), "\u00DF\u4E2D");              // no lower form
  EXPECT_EQ(unicode_lower("\u03A3"), "\u03C3");                          // context-free sigma
}

}  // namespace
}  // namespace okapi
