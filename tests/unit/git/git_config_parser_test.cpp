#include "git/git_config_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ui_language.h"
#include "git_config_cases.h"

namespace okapi {
namespace {

using testing_cases::accepted_configs;
using testing_cases::refused_configs;

TEST(GitConfigParser, AcceptedTextsYieldTheirEntriesInFileOrder) {
  for (const auto& row : accepted_configs()) {
    SCOPED_TRACE(std::string(row.label));
    const auto entries = parse_git_config(row.text);
    ASSERT_TRUE(entries.has_value()) << entries.error().message;
    EXPECT_EQ(*entries, row.entries);
  }
}

TEST(GitConfigParser, RefusedTextsGiveAccessBlockedWithoutDetail) {
  for (const auto& row : refused_configs()) {
    SCOPED_TRACE(std::string(row.label) + ": " + std::string(row.rule));
    const auto entries = parse_git_config(row.text);
    ASSERT_FALSE(entries.has_value());
    EXPECT_EQ(entries.error().message, ACCESS_BLOCKED.english);
  }
}

TEST(GitConfigParser, RefusalIsInTheLanguageInForce) {
  set_ui_language(UiLanguage::Russian);
  const auto entries = parse_git_config("[core\n");
  set_ui_language(UiLanguage::English);
  ASSERT_FALSE(entries.has_value());
  EXPECT_EQ(entries.error().message, ACCESS_BLOCKED.russian);
}

// Unicode white space, not just ASCII, trims lines and ends names.
TEST(GitConfigParser, UnicodeWhiteSpaceTrimsLinesAndEndsNames) {
  const std::string nbsp = "\xC2\xA0";
  const std::string ideographic = "\xE3\x80\x80";
  const std::string text =
      ideographic + "[core]" + nbsp + "\n" + nbsp + "hooksPath" + ideographic + "= h\n";
  const auto entries = parse_git_config(text);
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<ConfigEntry>{{"core.hookspath", "h"}}));
}

TEST(GitConfigParser, ByteOrderMarkOnlyAtTheStartAndOnlyWhole) {
  // A mark after the start is a character of the line (no setting name may hold
  // it); a partial mark is not UTF-8.
  EXPECT_FALSE(parse_git_config("\n\xEF\xBB\xBF[core]\nx = 1\n").has_value());
  EXPECT_FALSE(parse_git_config("\xEF\xBB[core]\n").has_value());
  EXPECT_FALSE(parse_git_config("\xEF\xBB\xBF\xEF\xBB\xBF").has_value());
}

}  // namespace
}  // namespace okapi
