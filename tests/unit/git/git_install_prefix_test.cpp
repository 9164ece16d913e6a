#include <gtest/gtest.h>

#include "git/git_locations.h"

namespace okapi {
namespace {

TEST(SplitPathList, SemicolonsQuotesAndEmptyEntries) {
  struct Case {
    const char* list;
    std::vector<OsString> entries;
  };
  const Case cases[] = {
      {"", {""}},
      {"C:\\a", {"C:\\a"}},
      {"C:\\a;C:\\b", {"C:\\a", "C:\\b"}},
      {";C:\\a;;C:\\b;", {"", "C:\\a", "", "C:\\b", ""}},
      {"\"C:\\semi;colon\";C:\\b", {"C:\\semi;colon", "C:\\b"}},
      {"C:\\x\"y;z\"w;v", {"C:\\xy;zw", "v"}},  // a quoted stretch inside an entry
      {"\"C:\\open;rest", {"C:\\open;rest"}},   // an unclosed quote runs to the end
      {"\"\"", {""}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.list);
    EXPECT_EQ(split_path_list(row.list), row.entries);
  }
}

TEST(GitInstallPrefix, StripsUpToTwoKnownDirectories) {
  struct Case {
    const char* executable;
    const char* prefix;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Git\\cmd\\git.exe", "C:\\Program Files\\Git"},
      {"C:\\Program Files\\Git\\mingw64\\bin\\git.exe", "C:\\Program Files\\Git"},
      {"C:\\tools\\git.exe", "C:\\tools"},
      {"D:\\Git\\bin\\git.exe", "D:\\Git"},
      {"D:\\Git\\MINGW64\\BIN\\git.exe", "D:\\Git"},
      {"D:\\x\\cmd\\bin\\mingw64\\git.exe", "D:\\x\\cmd"},
      {"D:\\Git\\mingw32\\bin\\git.exe", "D:\\Git"},
      {"D:\\Git\\bins\\git.exe", "D:\\Git\\bins"},
      {"D:\\Git\\b\xED\xA0\x80n\\git.exe", "D:\\Git\\b\xED\xA0\x80n"},  // not valid text: stop
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.executable);
    const auto prefix = git_install_prefix(row.executable);
    ASSERT_TRUE(prefix.has_value()) << prefix.error().message;
    EXPECT_EQ(*prefix, row.prefix);
  }
}

TEST(GitInstallPrefix, RefusesAnExecutableWithoutParent) {
  for (const char* executable : {"C:\\", "C:", ""}) {
    SCOPED_TRACE(executable);
    const auto prefix = git_install_prefix(executable);
    ASSERT_FALSE(prefix.has_value());
    EXPECT_EQ(prefix.error(), GitAccessError::from(ACCESS_BLOCKED));
  }
}

}  // namespace
}  // namespace okapi
