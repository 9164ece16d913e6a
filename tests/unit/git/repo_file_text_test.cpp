#include "git/repo_file_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "git/alternates.h"

namespace okapi {
namespace {

const std::string kHex40 = "0123456789abcdefABCDEF0123456789abcdef01";

TEST(RepoFileText, GitdirFiles) {
  struct Row {
    std::string text;
    std::optional<std::string> target;
  };
  const Row rows[] = {
      {"gitdir: ../main/.git/worktrees/feature\n", "../main/.git/worktrees/feature"},
      {"gitdir: C:/repos/x\r\n", "C:/repos/x"},
      {"gitdir: x\n\r\n\n", "x"},  // every trailing CR and LF
      {"gitdir: x \n", "x "},      // other white space stays (and is refused later)
      {"gitdir:  x", " x"},        // only one space belongs to the prefix
      {"gitdir: a\nb\n", "a\nb"},  // Git takes everything up to the trailing line ends
      {"gitdir:", std::nullopt},   // nothing after the prefix
      {"gitdir: ", std::nullopt},  // ... not even after the space
      {"gitdir: \r\n", std::nullopt},
      {"gitdir:x", std::nullopt},  // Git requires the space
      {"GITDIR: x", std::nullopt},
      {" gitdir: x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto target = parse_gitdir_file(row.text);
    EXPECT_EQ(target ? std::optional<std::string>(*target) : std::nullopt, row.target);
  }
}

TEST(RepoFileText, CommondirFiles) {
  EXPECT_EQ(parse_commondir_file("../..\n").value_or("<none>"), "../..");
  EXPECT_EQ(parse_commondir_file("C:\\main\\.git\r\n").value_or("<none>"), "C:\\main\\.git");
  EXPECT_EQ(parse_commondir_file(" ../..\n").value_or("<none>"), " ../..");
  // Git fails on an empty file; a blank one would make it the Git directory itself.
  EXPECT_FALSE(parse_commondir_file(""));
  EXPECT_FALSE(parse_commondir_file("\n"));
  EXPECT_FALSE(parse_commondir_file("\r\n\r\n"));
}

TEST(RepoFileText, PointerTargetsThatMeanOnePlace) {
  struct Row {
    std::string target;
    bool plain;
  };
  const Row rows[] = {
      {"../main/.git", true},
      {"C:\\repos\\main\\.git", true},
      {"C:/repos/main/.git", true},
      {"sub dir/x", true},
      {"\\\\server\\share\\repo", true},  // absolute; the path checks refuse it for what it is
      {"", false},
      {" x", false},
      {"x ", false},
      {"x\t", false},
      {"\xC2\xA0x", false},      // no-break space
      {"x\xE3\x80\x80", false},  // ideographic space
      {"~/x", false},
      {"~", false},
      {"%(prefix)/x", false},
      {"a/%(x", false},
      {"\\repos\\x", false},  // Git's current drive
      {"/repos/x", false},
      {"C:x", false},  // the drive's own current directory
      {"C:", false},
      {std::string("x\0y", 3), false},
      {"a\nb", false},
      {"\xFF", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(is_plain_pointer_target(row.target), row.plain);
  }
}

TEST(RepoFileText, HeadTexts) {
  struct Row {
    std::string text;
    bool valid;
  };
  const Row rows[] = {
      {"ref: refs/heads/main\n", true},
      {"ref:refs/heads/x", true},
      {"ref:\trefs/heads/x", true},
      {"ref: \r\n\t refs/x", true},
      {"ref: refs/", true},  // five bytes after the white space are enough
      {kHex40 + "\n", true},
      {kHex40 + " anything after", true},
      {"ref: heads/x", false},
      {"Ref: refs/heads/x", false},
      {"ref: refs", false},
      {"ref:", false},
      {"ref", false},
      {kHex40.substr(0, 39), false},
      {kHex40.substr(0, 39) + "g", false},
      {"", false},
      // Judged on the first 255 bytes: the prefix must lie inside them.
      {"ref:" + std::string(251, ' ') + "refs/heads/x", false},
      {"ref:" + std::string(246, ' ') + "refs/heads/x", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(is_valid_head(row.text), row.valid);
  }
}

TEST(RepoFileText, SymbolicReferences) {
  using Kind = SymrefTarget::Kind;
  struct Row {
    std::string text;
    Kind kind;
    std::string name;
  };
  const Row rows[] = {
      {"ref: refs/heads/main\n", Kind::Target, "refs/heads/main"},
      {"ref:refs/heads/x", Kind::Target, "refs/heads/x"},
      {"ref: \trefs/heads/x \r\n", Kind::Target, "refs/heads/x"},
      {"ref: refs/heads/caf\xC3\xA9", Kind::Target, "refs/heads/caf\xC3\xA9"},
      {kHex40 + "\n", Kind::NotSymbolic, ""},
      {"abc", Kind::NotSymbolic, ""},
      {"", Kind::NotSymbolic, ""},
      {"Ref: refs/heads/x", Kind::NotSymbolic, ""},
      {"ref: refs/heads/../../config", Kind::Invalid, ""},
      {"ref: refs/heads/a:b", Kind::Invalid, ""},
      {"ref: refs\\heads\\x", Kind::Invalid, ""},
      {"ref: HEAD", Kind::Invalid, ""},
      {"ref: refs/heads//x", Kind::Invalid, ""},
      {"ref: refs/heads/./x", Kind::Invalid, ""},
      {"ref: refs/heads/x/", Kind::Invalid, ""},
      {"ref: refs/", Kind::Invalid, ""},
      {"ref: refs/heads/a\x01"
       "b",
       Kind::Invalid, ""},
      {"ref: refs/heads/a\x7F", Kind::Invalid, ""},
      {"ref: refs/heads/a\xC2\x85"
       "b",
       Kind::Invalid, ""},  // U+0085, a C1 control
      {"ref: refs/heads/a\nb", Kind::Invalid, ""},
      {"ref: C:/elsewhere", Kind::Invalid, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const SymrefTarget parsed = parse_symref(row.text);
    EXPECT_EQ(parsed.kind, row.kind);
    if (row.kind == Kind::Target) {
      EXPECT_EQ(parsed.name, row.name);
    }
  }
  EXPECT_TRUE(is_per_worktree_ref("refs/worktree/x"));
  EXPECT_TRUE(is_per_worktree_ref("refs/bisect/bad"));
  EXPECT_TRUE(is_per_worktree_ref("refs/rewritten/x"));
  EXPECT_FALSE(is_per_worktree_ref("refs/heads/x"));
  EXPECT_FALSE(is_per_worktree_ref("refs/worktreex/x"));
}

TEST(Alternates, Lines) {
  struct Row {
    std::string line;
    std::optional<std::string> path;
  };
  const Row rows[] = {
      {"C:/other/objects", "C:/other/objects"},
      {"../../other/.git/objects", "../../other/.git/objects"},
      {" spaced ", " spaced "},  // no trimming
      {"# not a comment", "# not a comment"},
      {"\"C:/a \\\"b\\\"/objects\"", "C:/a \"b\"/objects"},
      {"\"a\\\\b\"", "a\\b"},
      {"\"\\101\\102\"", "AB"},
      {"\"\\303\\251\"", "\xC3\xA9"},  // octal bytes that make UTF-8
      {"\"\\t\"", "\t"},
      {"\"unterminated", std::nullopt},
      {"\"a\"b", std::nullopt},  // text after the closing quote
      {"\"\\q\"", std::nullopt},
      {"\"\\0\"", std::nullopt},    // an octal escape needs three digits
      {"\"\\400\"", std::nullopt},  // the first octal digit is at most 3
      {"\"\\", std::nullopt},
      {"\"\"", std::nullopt},       // empty
      {"\"\\000\"", std::nullopt},  // a NUL byte
      {std::string("a\0b", 3), std::nullopt},
      {"\"\\377\"", std::nullopt},  // not UTF-8
      {"\xFF", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(parse_alternates_line(row.line), row.path);
  }
}

TEST(Alternates, Files) {
  EXPECT_EQ(parse_alternates("C:/a\r\n\n\"C:/b\"\nC:/c"),
            (std::optional<std::vector<std::string>>{{"C:/a", "C:/b", "C:/c"}}));
  // Only a carriage return right before a line feed goes.
  EXPECT_EQ(parse_alternates("C:/a\r"), (std::optional<std::vector<std::string>>{{"C:/a\r"}}));
  EXPECT_EQ(parse_alternates(""),
            std::optional<std::vector<std::string>>(std::vector<std::string>{}));
  EXPECT_FALSE(parse_alternates("C:/a\n\"broken\n"));
}

}  // namespace
}  // namespace okapi
