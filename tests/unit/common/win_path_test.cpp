#include "common/win_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace okapi {
namespace {

// Components rendered compactly: P(text) R . .. name
std::string describe(const WinPath& path) {
  std::string out;
  for (const auto& c : path.components()) {
    if (!out.empty()) out += ' ';
    switch (c.kind) {
      case ComponentKind::Prefix:
        out += "P(" + std::string(c.text) + ")";
        break;
      case ComponentKind::Root:
        out += "R";
        break;
      case ComponentKind::CurDir:
        out += ".";
        break;
      case ComponentKind::ParentDir:
        out += "..";
        break;
      case ComponentKind::Normal:
        out += "[" + std::string(c.text) + "]";
        break;
    }
  }
  return out;
}

struct ParseRow {
  const char* text;
  const char* components;
  bool absolute;
  bool has_root;
};

TEST(WinPathParse, ComponentsRootsAndPrefixes) {
  const ParseRow rows[] = {
      {"", "", false, false},
      {"C:", "P(C:)", false, false},
      {"C:x", "P(C:) [x]", false, false},
      {"c:\\", "P(c:) R", true, true},
      {"C:/a/b", "P(C:) R [a] [b]", true, true},
      {"\\x", "R [x]", false, true},
      {"/x", "R [x]", false, true},
      {"\\\\server", "P(\\\\server) R", true, true},  // UNC without a share
      {"\\\\server\\", "P(\\\\server) R", true, true},
      {"//server/", "P(//server) R", true, true},
      {"\\\\server\\share", "P(\\\\server\\share) R", true, true},
      {"//server/share/x", "P(//server/share) R [x]", true, true},
      {"\\\\server\\share\\a\\..\\b", "P(\\\\server\\share) R [a] .. [b]", true, true},
      {"\\\\?\\C:\\a\\.\\b", "P(\\\\?\\C:) R [a] [.] [b]", true, true},
      {"\\\\?\\C:\\a/b", "P(\\\\?\\C:) R [a/b]", true, true},
      {"\\\\?\\UNC\\srv\\sh\\x", "P(\\\\?\\UNC\\srv\\sh) R [x]", true, true},
      {"\\\\?\\pipe\\x", "P(\\\\?\\pipe) R [x]", true, true},
      {"\\\\?\\GLOBALROOT", "P(\\\\?\\GLOBALROOT)", true, true},
      {"\\\\.\\COM1", "P(\\\\.\\COM1) R", true, true},
      {"//./pipe/x", "P(//./pipe) R [x]", true, true},
      {"a\\\\\\\\b\\\\", "[a] [b]", false, false},
      {".\\a\\.\\b", ". [a] [b]", false, false},
      {"a\\.\\..", "[a] ..", false, false},
      {"..\\..\\x", ".. .. [x]", false, false},
      {"C:.\\x", "P(C:) [x]", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const WinPath path(row.text);
    EXPECT_EQ(describe(path), row.components);
    EXPECT_EQ(path.is_absolute(), row.absolute);
    EXPECT_EQ(path.has_root(), row.has_root);
  }
}

TEST(WinPathParse, PrefixKindsAndParts) {
  struct Row {
    const char* text;
    PrefixKind kind;
    const char* first;
    const char* second;
  };
  const Row rows[] = {
      {"C:\\x", PrefixKind::Disk, "C", ""},
      {"\\\\?\\d:\\x", PrefixKind::VerbatimDisk, "d", ""},
      {"\\\\?\\UNC\\srv\\sh", PrefixKind::VerbatimUnc, "srv", "sh"},
      {"\\\\?\\Volume{1}\\x", PrefixKind::Verbatim, "Volume{1}", ""},
      {"\\\\.\\COM1", PrefixKind::DeviceNs, "COM1", ""},
      {"\\\\srv\\sh", PrefixKind::Unc, "srv", "sh"},
      {"\\\\server", PrefixKind::Unc, "server", ""},
      {"//server/", PrefixKind::Unc, "server", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const WinPath path(row.text);  // the prefix's views point into it
    auto prefix = path.prefix();
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->kind, row.kind);
    EXPECT_EQ(prefix->first, row.first);
    EXPECT_EQ(prefix->second, row.second);
  }
  EXPECT_FALSE(WinPath("repo").prefix());
}

TEST(WinPathJoin, FollowsTheWindowsRules) {
  struct Row {
    const char* left;
    const char* right;
    const char* joined;
  };
  const Row rows[] = {
      {"C:\\a", "b", "C:\\a\\b"},
      {"C:\\a\\", "b", "C:\\a\\b"},
      {"C:\\a", "D:\\x", "D:\\x"},
      {"C:\\a", "D:x", "D:x"},    // a right side with its own prefix replaces
      {"C:\\a", "\\x", "C:\\x"},  // root-relative keeps the prefix
      {"\\\\srv\\sh\\a", "\\x", "\\\\srv\\sh\\x"},
      {"C:", "x", "C:x"},
      {"", "x", "x"},
      {"a", "", "a\\"},
      {"C:\\a", "\\\\srv\\sh", "\\\\srv\\sh"},
      {"C:\\x", "//server", "//server"},  // two separators start a UNC path, share or not
      {"C:\\x", "\\\\server\\", "\\\\server\\"},
      {"\\\\?\\C:\\a", "b/c", "\\\\?\\C:\\a\\b\\c"},  // the right side is not verbatim
      {"\\\\?\\C:\\a\\b", "..\\c", "\\\\?\\C:\\a\\c"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.left) + " + " + row.right);
    EXPECT_EQ(WinPath(row.left).join(row.right).text(), row.joined);
  }
}

TEST(WinPathParts, ParentFileNameAndExtension) {
  struct Row {
    const char* text;
    std::optional<std::string> parent;
    std::optional<std::string> file_name;
    std::optional<std::string> extension;
  };
  const Row rows[] = {
      {"C:\\a\\b", "C:\\a", "b", std::nullopt},
      {"C:\\a\\\\b.txt\\", "C:\\a", "b.txt", "txt"},
      {"C:\\a", "C:\\", "a", std::nullopt},
      {"C:\\", std::nullopt, std::nullopt, std::nullopt},
      {"C:", std::nullopt, std::nullopt, std::nullopt},
      {"C:x", "C:", "x", std::nullopt},
      {"x", "", "x", std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"\\\\srv\\sh\\x", "\\\\srv\\sh\\", "x", std::nullopt},
      {"\\\\srv\\sh", std::nullopt, std::nullopt, std::nullopt},
      {"\\\\server", std::nullopt, std::nullopt, std::nullopt},
      {"C:\\a\\..", "C:\\a", std::nullopt, std::nullopt},
      {".gitignore", "", ".gitignore", std::nullopt},
      {"a.tar.gz", "", "a.tar.gz", "gz"},
      {"name.", "", "name.", ""},
      {"..x", "", "..x", "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const WinPath path(row.text);
    auto parent = path.parent();
    EXPECT_EQ(parent ? std::optional<std::string>(parent->text()) : std::nullopt, row.parent);
    auto name = path.file_name();
    EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, row.file_name);
    auto ext = path.extension();
    EXPECT_EQ(ext ? std::optional<std::string>(*ext) : std::nullopt, row.extension);
  }
}

TEST(WinPathCompare, ComponentwiseWithCaseBlindDrives) {
  EXPECT_EQ(WinPath("C:\\repo\\.git"), WinPath("c:/repo//.git/"));
  EXPECT_EQ(WinPath("C:\\repo\\.\\x"), WinPath("C:\\repo\\x"));
  EXPECT_NE(WinPath("C:\\Repo"), WinPath("C:\\repo"));  // names compare exactly
  EXPECT_NE(WinPath("C:repo"), WinPath("C:\\repo"));    // root matters
  EXPECT_NE(WinPath("\\\\?\\C:\\repo"), WinPath("C:\\repo"));
  EXPECT_NE(WinPath("C:\\a\\..\\b"), WinPath("C:\\b"));  // no lexical folding
  EXPECT_LT(WinPath("C:\\a"), WinPath("C:\\a\\b"));
  EXPECT_LT(WinPath("c:\\a"), WinPath("D:\\a"));
  EXPECT_EQ(WinPath("c:\\a") <=> WinPath("C:\\A"), WinPath("C:\\a") <=> WinPath("C:\\A"));
}

}  // namespace
}  // namespace okapi
