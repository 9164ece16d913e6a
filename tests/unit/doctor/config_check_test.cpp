#include "doctor/config_check.h"

#include <gtest/gtest.h>

#include <string>

#include "doctor/exit_codes.h"
#include "status/config_lookup.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr const char* kAppData = "C:\\Users\\dev\\AppData\\Roaming";
constexpr const char* kConfigPath = "C:\\Users\\dev\\AppData\\Roaming\\okapi\\config.json";

const std::string kDefaults =
    "language: English\n"
    "segments (claudeStatus.lineFields):\n"
    "  model     on\n"
    "  dir       on\n"
    "  branch    on\n"
    "  context   on\n"
    "  fiveHour  on\n"
    "  sevenDay  on\n"
    "  agent     on\n";

class ConfigCheck : public ::testing::Test {
 protected:
  ConfigCheck() {
    os_.set_cwd("C:\\work");
    os_.set_env("APPDATA", kAppData);
  }

  int check(const std::optional<OsString>& path = std::nullopt) {
    report_ = Report(false);
    return check_config(os_, path, report_);
  }

  FakeOs os_;
  Report report_{false};
};

TEST_F(ConfigCheck, ValidFileShowsWhatTheHelperUses) {
  os_.add_file(
      kConfigPath,
      R"({"language":"ru","claudeStatus":{"lineFields":{"branch":false,"sevenDay":false}}})");
  EXPECT_EQ(check(), kDoctorOk);
  EXPECT_EQ(report_.text(), std::string("configuration: ") + kConfigPath +
                                "\n"
                                "ok\n"
                                "language: Russian\n"
                                "segments (claudeStatus.lineFields):\n"
                                "  model     on\n"
                                "  dir       on\n"
                                "  branch    off\n"
                                "  context   on\n"
                                "  fiveHour  on\n"
                                "  sevenDay  off\n"
                                "  agent     on\n");
}

TEST_F(ConfigCheck, TypoIsShownWithItsLineAndColumn) {
  // A missing comma at the end of line 2; the reader stops at the quote on line 3.
  os_.add_file(kConfigPath,
               "{\n  \"language\": \"ru\"\n  \"colorScheme\": \"\xD0\xA2\xD1\x91\"\n}\n");
  EXPECT_EQ(check(), kDoctorRefused);
  EXPECT_EQ(report_.text(), std::string("configuration: ") + kConfigPath +
                                "\n"
                                "error: line 3, column 3: expected `,` or `}`\n"
                                "  3 |   \"colorScheme\": \"\xD0\xA2\xD1\x91\"\n"
                                "The helper ignores the whole file and uses the defaults:\n" +
                                kDefaults);
}

TEST_F(ConfigCheck, ColumnsCountCharactersAfterTheByteOrderMark) {
  os_.add_file(kConfigPath, "\xEF\xBB\xBF{\"colorScheme\": \"\xD0\xA2\xD1\x91\", \"version\": -1}");
  EXPECT_EQ(check(), kDoctorRefused);
  EXPECT_NE(report_.text().find("error: line 1, column 35: invalid value: integer `-1`"),
            std::string::npos)
      << report_.text();
}

TEST_F(ConfigCheck, WhyAFileIsNotUsed) {
  const struct {
    std::string content;
    std::string error;  // the start of the error line
  } rows[] = {
      {"{\"colorScheme\": \"a\xFF\"}", "error: not valid UTF-8 at line 1, column 19 (byte 18)"},
      {"{\"font\":{\"size\":\"big\"}}",
       "error: line 1, column 21: invalid type: string \"big\", expected f32"},
      // A message that quotes the file is shown safely.
      {"{\"font\":{\"size\":\"\\u001b[31m\"}}",
       "error: line 1, column 28: invalid type: string \"<U+001B>[31m\""},
      {std::string(kMaxConfigFileBytes + 1, ' '), "error: larger than 2,097,152 bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    if (os_.exists(kConfigPath)) os_.remove(kConfigPath);
    os_.add_file(kConfigPath, row.content);
    EXPECT_EQ(check(), kDoctorRefused);
    EXPECT_NE(report_.text().find("\n" + row.error), std::string::npos) << report_.text();
    EXPECT_EQ(report_.text().find('\x1b'), std::string::npos) << report_.text();
    EXPECT_TRUE(report_.text().ends_with(kDefaults));
  }
}

TEST_F(ConfigCheck, MissingFileIsNotAnErrorButADirectoryIs) {
  EXPECT_EQ(check(), kDoctorOk);
  EXPECT_NE(report_.text().find("\nnot found: "), std::string::npos) << report_.text();
  EXPECT_TRUE(report_.text().ends_with("The helper uses the defaults:\n" + kDefaults));

  os_.add_dir("C:\\other\\config.json");
  EXPECT_EQ(check("C:\\other\\config.json"), kDoctorRefused);
  EXPECT_NE(report_.text().find("configuration: C:\\other\\config.json\nerror: cannot be read: "),
            std::string::npos)
      << report_.text();
}

TEST_F(ConfigCheck, RelativeLocationIsExplained) {
  os_.unset_env("APPDATA");
  os_.add_file("C:\\work\\okapi\\config.json", "{}");
  EXPECT_EQ(check(), kDoctorOk);
  EXPECT_TRUE(report_.text().starts_with(
      "configuration: .\\okapi\\config.json\n"
      "APPDATA is not set: the path is relative to the current directory \"C:\\work\"\nok\n"))
      << report_.text();
}

TEST_F(ConfigCheck, OtherCommandsGetTheHelpersConfiguration) {
  const struct {
    std::optional<std::string> content;
    std::string summary_end;
  } rows[] = {
      {std::nullopt, ": not found, the defaults apply"},
      {R"({"language":"ru"})", ": used"},
      {R"({"language":"ru",})",
       ": not used (line 1, column 18: trailing comma), the defaults apply; "
       "okapi-status-doctor config tells more"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.summary_end);
    if (os_.exists(kConfigPath)) os_.remove(kConfigPath);
    if (row.content) os_.add_file(kConfigPath, *row.content);
    const HelperConfig config = helper_config(os_);
    EXPECT_EQ(config.summary, std::string("configuration: ") + kConfigPath + row.summary_end);
    // The same decision as the helper's.
    EXPECT_EQ(config.config, load_terminal_config(os_));
  }
}

}  // namespace
}  // namespace okapi
