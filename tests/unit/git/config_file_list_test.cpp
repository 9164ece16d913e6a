#include "git/config_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win_path.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr const char* kGit = "C:\\Program Files\\Git\\cmd\\git.exe";

class ConfigFileListTest : public ::testing::Test {
 protected:
  ConfigFileListTest() {
    os.set_env("PROGRAMDATA", "C:\\ProgramData");
    os.set_env("HOME", "C:\\Users\\me");
  }
  // The list compared as paths, so "C:\a\b/c" and "C:\a\b\c" are one.
  void expect_files(const std::vector<std::string>& expected) {
    const auto files = list_config_files(os, take_env_snapshot(os), kGit);
    ASSERT_TRUE(files.has_value()) << files.error().message;
    std::vector<WinPath> got(files->begin(), files->end());
    std::vector<WinPath> want(expected.begin(), expected.end());
    EXPECT_EQ(got, want) << ::testing::PrintToString(*files);
  }
  FakeOs os;
};

TEST_F(ConfigFileListTest, SystemFilesThenGlobalOnes) {
  expect_files({"C:\\ProgramData\\Git\\config", "C:\\Program Files\\Git\\etc\\gitconfig",
                "C:\\Program Files\\Git\\mingw64\\etc\\gitconfig",
                "C:\\Program Files\\Git\\mingw32\\etc\\gitconfig", "C:\\Users\\me\\.gitconfig",
                "C:\\Users\\me\\.config\\git\\config"});
}

TEST_F(ConfigFileListTest, NoSystemTakesGitsTrueWordsOnly) {
  const std::vector<std::string> global_only{"C:\\Users\\me\\.gitconfig",
                                             "C:\\Users\\me\\.config\\git\\config"};
  for (const char* value : {"1", "Yes", "ON", "true"}) {
    SCOPED_TRACE(value);
    os.set_env("GIT_CONFIG_NOSYSTEM", value);
    expect_files(global_only);
  }
  // Git may read "2" as true; reading the system files anyway only checks more.
  for (const char* value : {"2", "", "0", "no", " 1", "y\xED\xA0\x80"}) {
    SCOPED_TRACE(value);
    os.set_env("GIT_CONFIG_NOSYSTEM", value);
    const auto files = list_config_files(os, take_env_snapshot(os), kGit);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->size(), 6u);
  }
}

TEST_F(ConfigFileListTest, GitConfigSystemReplacesTheInstallationFilesButNotProgramData) {
  os.set_env("GIT_CONFIG_SYSTEM", "D:\\etc\\system.cfg");
  expect_files({"C:\\ProgramData\\Git\\config", "D:\\etc\\system.cfg", "C:\\Users\\me\\.gitconfig",
                "C:\\Users\\me\\.config\\git\\config"});
  os.set_env("GIT_CONFIG_SYSTEM", "");
  expect_files({"C:\\ProgramData\\Git\\config", "C:\\Users\\me\\.gitconfig",
                "C:\\Users\\me\\.config\\git\\config"});
  os.unset_env("PROGRAMDATA");
  expect_files({"C:\\Users\\me\\.gitconfig", "C:\\Users\\me\\.config\\git\\config"});
}

TEST_F(ConfigFileListTest, AnEmptyProgramDataIsRefused) {
  // Git for Windows would read \Git\config on whatever drive it runs on.
  os.set_env("PROGRAMDATA", "");
  const auto files = list_config_files(os, take_env_snapshot(os), kGit);
  ASSERT_FALSE(files.has_value());
  EXPECT_EQ(files.error(), GitAccessError::from(ACCESS_BLOCKED));
}

TEST_F(ConfigFileListTest, GlobalFiles) {
  os.set_env("GIT_CONFIG_NOSYSTEM", "1");
  os.set_env("XDG_CONFIG_HOME", "D:\\xdg");
  expect_files({"C:\\Users\\me\\.gitconfig", "D:\\xdg\\git\\config"});
  os.set_env("XDG_CONFIG_HOME", "");
  expect_files({"C:\\Users\\me\\.gitconfig", "C:\\Users\\me\\.config\\git\\config"});
  os.set_env("GIT_CONFIG_GLOBAL", "D:\\global.cfg");
  expect_files({"D:\\global.cfg"});
  os.set_env("GIT_CONFIG_GLOBAL", "");
  expect_files({});
}

TEST_F(ConfigFileListTest, TheHomeIsResolvedAndItsRefusalsPassThrough) {
  os.set_env("GIT_CONFIG_NOSYSTEM", "1");
  os.set_drive_type('D', DriveType::Fixed);
  os.add_dir("D:\\profiles\\me");
  os.add_junction("C:\\Users\\me", "D:\\profiles\\me");
  expect_files({"D:\\profiles\\me\\.gitconfig", "D:\\profiles\\me\\.config\\git\\config"});

  os.set_env("HOME", "\\\\server\\home\\me");
  const auto files = list_config_files(os, take_env_snapshot(os), kGit);
  ASSERT_FALSE(files.has_value());
  EXPECT_EQ(files.error(), GitAccessError::from(NETWORK_REFUSAL));
}

TEST(EnvSnapshotTest, UnsetDiffersFromEmptyAndEachVariableCounts) {
  FakeOs os;
  const EnvSnapshot empty = take_env_snapshot(os);
  for (std::string_view name : kGateVariableNames) {
    SCOPED_TRACE(name);
    os.set_env(name, "");
    const EnvSnapshot with_empty = take_env_snapshot(os);
    EXPECT_NE(with_empty, empty);
    os.set_env(name, "x");
    EXPECT_NE(take_env_snapshot(os), with_empty);
    EXPECT_EQ(take_env_snapshot(os), take_env_snapshot(os));
    os.unset_env(name);
    EXPECT_EQ(take_env_snapshot(os), empty);
  }
}

}  // namespace
}  // namespace okapi
