#include "status/config_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr const char* kAppData = "C:\\Users\\dev\\AppData\\Roaming";
constexpr const char* kConfigPath = "C:\\Users\\dev\\AppData\\Roaming\\okapi\\config.json";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kRussianWithoutBranch =
    R"({"language":"ru","claudeStatus":{"lineFields":{"branch":false}}})";

class ConfigLookupTest : public ::testing::Test {
 protected:
  ConfigLookupTest() {
    os_.set_cwd("C:\\work");
    os_.set_env("APPDATA", kAppData);
  }

  void put_config(std::string_view content) {
    if (os_.exists(kConfigPath)) os_.remove(kConfigPath);
    os_.add_file(kConfigPath, content);
  }

  FakeOs os_;
};

bool is_russian_without_branch(const Config& config) {
  ClaudeLineFields fields;
  fields.branch = false;
  return config.language == UiLanguage::Russian && config.claude_status.line_fields == fields;
}

TEST(ConfigFilePath, FollowsAppDataAsSet) {
  const struct {
    std::optional<std::string> appdata;
    std::string path;
  } rows[] = {
      {kAppData, kConfigPath},
      {"C:\\Users\\dev\\AppData\\Roaming\\", kConfigPath},
      {"", "okapi\\config.json"},
      {std::nullopt, ".\\okapi\\config.json"},
      {"\\\\server\\share\\roaming", "\\\\server\\share\\roaming\\okapi\\config.json"},
      // not valid Unicode: a lone surrogate survives as WTF-8
      {"C:\\\xED\xA0\x80", "C:\\\xED\xA0\x80\\okapi\\config.json"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.appdata.value_or("<unset>"));
    FakeOs os;
    if (row.appdata) {
      os.set_env("APPDATA", *row.appdata);
    } else {
      os.unset_env("APPDATA");
    }
    EXPECT_EQ(config_file_path(os), row.path);
  }
}

TEST_F(ConfigLookupTest, MissingFileGivesTheDefaults) {
  EXPECT_EQ(load_terminal_config(os_), default_config());
}

TEST_F(ConfigLookupTest, ReadsLanguageAndSegmentSwitches) {
  put_config(kRussianWithoutBranch);
  EXPECT_TRUE(is_russian_without_branch(load_terminal_config(os_)));
}

TEST_F(ConfigLookupTest, RelativeLocationsWhenAppDataIsUnsetOrEmpty) {
  os_.add_file("C:\\work\\okapi\\config.json", kRussianWithoutBranch);
  os_.unset_env("APPDATA");
  EXPECT_TRUE(is_russian_without_branch(load_terminal_config(os_)));
  os_.set_env("APPDATA", "");
  EXPECT_TRUE(is_russian_without_branch(load_terminal_config(os_)));
}

TEST_F(ConfigLookupTest, ByteOrderMark) {
  const struct {
    std::string content;
    bool read;  // false: the defaults
  } rows[] = {
      {std::string(kBom) + kRussianWithoutBranch, true},
      {std::string(kBom), false},
      {std::string(kBom) + std::string(kBom) + kRussianWithoutBranch, false},
      {std::string(kBom.substr(0, 2)) + kRussianWithoutBranch, false},
      {" " + std::string(kBom) + kRussianWithoutBranch, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.content);
    put_config(row.content);
    const Config config = load_terminal_config(os_);
    if (row.read) {
      EXPECT_TRUE(is_russian_without_branch(config));
    } else {
      EXPECT_EQ(config, default_config());
    }
  }
}

TEST_F(ConfigLookupTest, SizeLimitIsTwoMebibytes) {
  std::string content = kRussianWithoutBranch;
  content.resize(kMaxConfigFileBytes, ' ');
  put_config(content);
  EXPECT_TRUE(is_russian_without_branch(load_terminal_config(os_)));

  content.push_back(' ');
  put_config(content);
  EXPECT_EQ(load_terminal_config(os_), default_config());
}

TEST_F(ConfigLookupTest, AnyFailureGivesTheDefaults) {
  const char* contents[] = {
      "",
      R"({"language":"ru","claudeStatus":{"lineFields":{"branch":false}})",    // unclosed
      R"({"language":"ru","claudeStatus":{"lineFields":{"branch":false}}},)",  // trailing
      R"({"language":"ru","unknown":[1,2}})",
      R"({"language":"ru","font":{"size":"large"}})",  // wrong type in an unused field
      R"({"language":"ru","language":"ru"})",
      "{\"language\":\"ru\",\"colorScheme\":\"\xFF\"}",          // not UTF-8
      "{\"language\":\"ru\",\"colorScheme\":\"\xED\xA0\x80\"}",  // an encoded surrogate
  };
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    put_config(content);
    EXPECT_EQ(load_terminal_config(os_), default_config());
  }
}

TEST_F(ConfigLookupTest, LoneSurrogateEscapeOnlyMattersWhereItIsRead) {
  put_config(R"({"language":"ru","zzz":"\ud800","claudeStatus":{"lineFields":{"branch":false}}})");
  EXPECT_TRUE(is_russian_without_branch(load_terminal_config(os_)));
  put_config(R"({"language":"ru","colorScheme":"\ud800"})");
  EXPECT_EQ(load_terminal_config(os_), default_config());
}

TEST_F(ConfigLookupTest, UnreadableLocationsGiveTheDefaults) {
  os_.add_dir(kConfigPath);
  EXPECT_EQ(load_terminal_config(os_), default_config());
}

TEST_F(ConfigLookupTest, ReadingKeepsTheReasonTheHelperDrops) {
  const OsString path = kConfigPath;
  auto missing = read_terminal_config(os_, path);
  ASSERT_FALSE(missing);
  ASSERT_TRUE(missing.error().read);
  EXPECT_TRUE(missing.error().read->is_not_found());

  // The position counts from after the byte-order mark, in the text kept with it.
  put_config(std::string(kBom) + "{\n  \"language\": \"ru\",\n  \"language\": \"en\"\n}");
  auto duplicate = read_terminal_config(os_, path);
  ASSERT_FALSE(duplicate);
  ASSERT_TRUE(duplicate.error().document);
  EXPECT_EQ(duplicate.error().document->line, 3U);
  EXPECT_NE(duplicate.error().document->message.find("duplicate field"), std::string::npos)
      << duplicate.error().document->message;
  EXPECT_TRUE(duplicate.error().text.starts_with("{\n"));

  put_config("{\"colorScheme\":\"\xFF\"}");
  auto not_utf8 = read_terminal_config(os_, path);
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().invalid_utf8_at, 16U);

  put_config(kRussianWithoutBranch);
  auto read = read_terminal_config(os_, path);
  ASSERT_TRUE(read);
  EXPECT_TRUE(is_russian_without_branch(*read));
}

TEST_F(ConfigLookupTest, ResultIsNormalised) {
  put_config(R"({"font":{"size":100},"terminal":{"scrollback":5000000}})");
  const Config config = load_terminal_config(os_);
  EXPECT_EQ(config.font.size, 48.0F);
  EXPECT_EQ(config.terminal.scrollback, 1000000U);
}

}  // namespace
}  // namespace okapi
