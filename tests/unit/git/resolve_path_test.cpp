#include "git/resolve_path.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_os.h"

namespace okapi {
namespace {

class ResolvePathTest : public ::testing::Test {
 protected:
  GitResult<OsString> resolve(const OsString& path) {
    LinkCache cache(kThrowAwayLinkCacheBudget);
    return resolve_path(os, path, cache);
  }
  void expect_resolves(const OsString& path, const OsString& expected) {
    SCOPED_TRACE(path);
    const auto resolved = resolve(path);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
    EXPECT_EQ(*resolved, expected);
  }
  void expect_refused(const OsString& path, const BilingualText& message) {
    SCOPED_TRACE(path);
    const auto resolved = resolve(path);
    ASSERT_FALSE(resolved.has_value()) << *resolved;
    EXPECT_EQ(resolved.error(), GitAccessError::from(message));
  }
  // C:\chain\l0 -> C:\chain\l1 -> ... -> C:\chain\l<count-1> -> `end`.
  void add_chain(const OsString& dir, int count, const OsString& end) {
    for (int i = 0; i < count; ++i) {
      const OsString next = i + 1 == count ? end : dir + "\\l" + std::to_string(i + 1);
      os.add_symlink(dir + "\\l" + std::to_string(i), next, /*is_dir=*/true);
    }
  }
  FakeOs os;
};

TEST_F(ResolvePathTest, LexicalFormsWithoutLinks) {
  os.add_dir("C:\\repo\\sub");
  os.add_dir("C:\\work");
  os.set_cwd("C:\\work");
  os.set_drive_type('D', DriveType::Fixed);
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\repo\\.\\sub\\..\\x", "C:\\repo\\x"},
      {"C:\\..\\..\\repo", "C:\\repo"},
      {"C:/repo//sub/", "C:\\repo\\sub"},
      {"repo", "C:\\work\\repo"},
      {"..\\other", "C:\\other"},
      {"", "C:\\work"},
      {"\\top", "C:\\top"},
      {"\\\\?\\C:\\repo", "C:\\repo"},
      {"C:\\", "C:\\"},
      {"D:\\x\\..\\y", "D:\\y"},
      {"C:\\repo\\missing\\deeper\\..\\tail", "C:\\repo\\missing\\tail"},
      {"\\\\?\\C:\\repo\\", "C:\\repo"},
      // Windows trims the dots and spaces that end the last name.
      {"C:\\repo\\config.", "C:\\repo\\config"},
      {"C:\\repo\\config . .", "C:\\repo\\config"},
      {"C:\\repo\\sub\\..\\x. ", "C:\\repo\\x"},
      {"x.", "C:\\work\\x"},
  };
  for (const auto& row : cases) expect_resolves(row.path, row.expected);
}

// Where Windows' own reading of a name is not certain, the path is refused
// rather than read one way here and another way by Git.
TEST_F(ResolvePathTest, NamesWindowsMightReadOtherwiseAreRefused) {
  os.add_dir("C:\\repo\\sub");
  for (const char* path : {
           "C:\\repo\\sub.\\x",  // a dot or a space ending a name that is not last
           "C:\\repo\\sub \\x",
           "C:\\repo\\...\\x",
           "C:\\repo\\sub.\\",  // a trailing separator keeps the last name as it is
           "C:\\repo\\sub \\",
           "C:\\repo\\...",  // nothing left once trimmed
           "C:\\repo\\ ",
           "C:\\repo\\. .",
       }) {
    expect_refused(path, ACCESS_BLOCKED);
  }
}

// Windows hands a \\?\ path to the file system unchanged: '.', '..', '/' and
// trailing dots are names there, so such a path cannot be read as its plain form.
TEST_F(ResolvePathTest, VerbatimPathsThatNormalisingWouldChangeAreRefused) {
  os.add_dir("C:\\repo\\sub");
  for (const char* path : {
           "\\\\?\\C:\\repo\\..\\x",
           "\\\\?\\C:\\repo\\.\\sub",
           "\\\\?\\C:\\repo\\sub.",
           "\\\\?\\C:\\repo\\sub ",
           "\\\\?\\C:\\repo/sub",
           "\\\\?\\C:\\repo\\\\sub",
           "//?/C:/repo/../x",
       }) {
    expect_refused(path, ACCESS_BLOCKED);
  }
}

TEST_F(ResolvePathTest, DotsAndTrailingDotsApplyBeforeAnyLinkIsFollowed) {
  os.add_dir("C:\\work\\deep\\dir");
  os.add_junction("C:\\work\\.git\\lnk", "C:\\work\\deep\\dir");
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\work\\.git\\lnk\\..\\x.inc", "C:\\work\\.git\\x.inc"},
      {"C:\\work\\.git\\lnk\\sub\\..\\x.inc", "C:\\work\\deep\\dir\\x.inc"},
      {"C:\\work\\.git\\lnk.", "C:\\work\\deep\\dir"},
      {"C:\\work\\.git\\lnk . ", "C:\\work\\deep\\dir"},
  };
  for (const auto& row : cases) expect_resolves(row.path, row.expected);
}

TEST_F(ResolvePathTest, RootRelativeTakesTheCurrentDrive) {
  os.set_drive_type('D', DriveType::Fixed);
  os.add_dir("D:\\here");
  os.set_cwd("D:\\here");
  expect_resolves("\\work", "D:\\work");
}

TEST_F(ResolvePathTest, FollowsJunctionsAndSymbolicLinks) {
  os.add_dir("C:\\target\\sub");
  os.add_junction("C:\\link", "C:\\target");
  os.add_dir("C:\\a");
  os.add_dir("C:\\b");
  os.add_symlink("C:\\a\\l", "..\\b", /*is_dir=*/true);
  os.add_symlink("C:\\a\\nt", "\\??\\C:\\target", /*is_dir=*/true);
  os.add_symlink("C:\\a\\verbatim", "\\\\?\\C:\\target", /*is_dir=*/true);
  os.add_symlink("C:\\a\\rooted", "\\target", /*is_dir=*/true);
  os.add_reparse_point("C:\\app", reparse_tag::kAppExecLink, /*is_dir=*/true);
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\link\\sub", "C:\\target\\sub"},
      {"C:\\link", "C:\\target"},
      {"C:\\a\\l", "C:\\b"},
      {"C:\\a\\l\\x\\..\\y", "C:\\b\\y"},
      {"C:\\a\\nt\\sub", "C:\\target\\sub"},
      {"C:\\a\\verbatim\\sub", "C:\\target\\sub"},
      {"C:\\a\\rooted\\sub", "C:\\target\\sub"},
      {"C:\\link\\\xED\xA0\x80", "C:\\target\\\xED\xA0\x80"},  // a lone surrogate kept as it is
      {"C:\\app\\x", "C:\\app\\x"},          // another kind of reparse point is no link
      {"C:\\LINK\\sub", "C:\\target\\sub"},  // names match without regard to case
  };
  for (const auto& row : cases) expect_resolves(row.path, row.expected);
}

// A link's target goes to the file system as stored: only a relative target's
// '.' and '..' are applied (as text, from the link's directory).
TEST_F(ResolvePathTest, LinkTargetsThatNormalisingWouldChangeAreRefused) {
  os.add_dir("C:\\target");
  os.add_dir("C:\\a\\b");
  os.add_symlink("C:\\a\\b\\up", "..\\..\\target", /*is_dir=*/true);
  expect_resolves("C:\\a\\b\\up\\x", "C:\\target\\x");

  os.add_symlink("C:\\a\\b\\above", "..\\..\\..\\target", /*is_dir=*/true);
  os.add_symlink("C:\\a\\dotted", "C:\\target.", /*is_dir=*/true);
  os.add_symlink("C:\\a\\spaced", "..\\target ", /*is_dir=*/true);
  os.add_symlink("C:\\a\\dots", "C:\\a\\..\\target", /*is_dir=*/true);
  os.add_symlink("C:\\a\\slash", "../target", /*is_dir=*/true);
  os.add_symlink("C:\\a\\empty", "..\\\\target", /*is_dir=*/true);
  for (const char* path : {"C:\\a\\b\\above\\x", "C:\\a\\dotted\\x", "C:\\a\\spaced\\x",
                           "C:\\a\\dots\\x", "C:\\a\\slash\\x", "C:\\a\\empty\\x"}) {
    expect_refused(path, ACCESS_BLOCKED);
  }
}

TEST_F(ResolvePathTest, LinksOutOfTheMachineAreRefused) {
  os.add_share("\\\\server\\share");
  os.set_drive_type('N', DriveType::Remote);
  os.add_dir("C:\\w");
  os.add_symlink("C:\\w\\share", "\\\\server\\share", /*is_dir=*/true);
  os.add_symlink("C:\\w\\netdrive", "N:\\repo", /*is_dir=*/true);
  os.add_symlink("C:\\w\\device", "\\\\.\\PhysicalDrive0", /*is_dir=*/true);
  os.add_symlink("C:\\w\\relative-dev", "nul", /*is_dir=*/false);
  os.add_symlink("C:\\w\\hop", "C:\\w\\share", /*is_dir=*/true);
  for (const char* path :
       {"C:\\w\\share", "C:\\w\\share\\repo\\.git", "C:\\w\\netdrive\\x", "C:\\w\\device",
        "C:\\w\\relative-dev", "C:\\w\\hop\\x", "N:\\repo", "\\\\server\\share\\x"}) {
    expect_refused(path, NETWORK_REFUSAL);
  }
}

TEST_F(ResolvePathTest, ThirtyOneLinksResolveAndThirtyTwoAreRefused) {
  os.add_dir("C:\\end");
  add_chain("C:\\c31", 31, "C:\\end");
  add_chain("C:\\c32", 32, "C:\\end");
  expect_resolves("C:\\c31\\l0\\x", "C:\\end\\x");
  expect_refused("C:\\c32\\l0\\x", ACCESS_BLOCKED);

  os.add_symlink("C:\\self", "C:\\self", /*is_dir=*/true);
  expect_refused("C:\\self\\x", ACCESS_BLOCKED);
}

TEST_F(ResolvePathTest, TheLinkLimitCountsLinksInEveryComponent) {
  os.add_dir("C:\\end");
  // 20 links lead to C:\mid; under it, chains of 11 and 12 links lead on.
  add_chain("C:\\first", 20, "C:\\mid");
  add_chain("C:\\mid\\eleven", 11, "C:\\end");
  add_chain("C:\\mid\\twelve", 12, "C:\\end");
  expect_resolves("C:\\first\\l0\\eleven\\l0\\x", "C:\\end\\x");
  expect_refused("C:\\first\\l0\\twelve\\l0\\x", ACCESS_BLOCKED);
}

TEST_F(ResolvePathTest, SystemErrorsCarryTheSystemText) {
  os.add_dir("C:\\repo");
  os.fail(FakeOp::MetadataNoFollow, "C:\\repo", 5);
  const auto denied = resolve("C:\\repo\\x");
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error().message, "Access is denied. (os error 5)");

  os.fail(FakeOp::CurrentDirectory, "", 5);
  const auto no_cwd = resolve("relative");
  ASSERT_FALSE(no_cwd.has_value());
  EXPECT_EQ(no_cwd.error().message, "Access is denied. (os error 5)");
}

TEST_F(ResolvePathTest, AnUnreadableLinkTargetCountsAsNoLink) {
  os.add_dir("C:\\target");
  os.add_symlink("C:\\l", "C:\\target", /*is_dir=*/true);
  os.fail(FakeOp::ReadLink, "C:\\l", 5);
  expect_resolves("C:\\l\\x", "C:\\l\\x");
}

TEST_F(ResolvePathTest, TheAttemptCacheSavesEveryRepeatedQuery) {
  os.add_dir("C:\\repo\\.git");
  os.add_junction("C:\\j", "C:\\repo");
  LinkCache cache(kAttemptLinkCacheBudget);
  ASSERT_TRUE(resolve_path(os, "C:\\j\\.git\\missing\\tail", cache).has_value());
  const int first_queries = os.counters().metadata();
  EXPECT_GT(first_queries, 0);
  EXPECT_EQ(cache.find("C:\\repo\\.git\\missing")->kind, LinkState::Kind::Missing);
  EXPECT_EQ(cache.find("C:\\repo\\.git\\missing\\tail")->kind, LinkState::Kind::Missing);
  EXPECT_EQ(cache.find("c:/j")->kind, LinkState::Kind::Link);
  EXPECT_EQ(cache.find("C:\\repo")->kind, LinkState::Kind::NotLink);

  os.reset_counters();
  const auto again = resolve_path(os, "C:\\j\\.git\\missing\\tail", cache);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, "C:\\repo\\.git\\missing\\tail");
  EXPECT_EQ(os.counters().metadata(), 0);
  EXPECT_EQ(os.counters().read_link(), 0);

  // A sibling shares every prefix but its last name.
  ASSERT_TRUE(resolve_path(os, "C:\\repo\\.git\\config", cache).has_value());
  EXPECT_EQ(os.counters().metadata(), 1);
}

TEST_F(ResolvePathTest, AThrowAwayCacheQueriesEveryTime) {
  os.add_dir("C:\\repo\\.git");
  LinkCache cache(kThrowAwayLinkCacheBudget);
  ASSERT_TRUE(resolve_path(os, "C:\\repo\\.git\\config", cache).has_value());
  const int first_queries = os.counters().metadata();
  EXPECT_EQ(first_queries, 4);  // C:\, C:\repo, C:\repo\.git, C:\repo\.git\config
  ASSERT_TRUE(resolve_path(os, "C:\\repo\\.git\\config", cache).has_value());
  EXPECT_EQ(os.counters().metadata(), 2 * first_queries);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.remaining_budget(), 0u);
}

TEST(LinkCache, StoresAnEntryOnlyWhileItsCostFits) {
  const LinkState link{LinkState::Kind::Link, "C:\\target"};  // 9 bytes of target
  EXPECT_EQ(LinkCache::cost("C:\\l", link), 4u + 9u + 64u);
  EXPECT_EQ(LinkCache::cost("C:\\l", LinkState{LinkState::Kind::Missing, {}}), 4u + 64u);

  LinkCache cache(77 + 67);
  cache.offer("C:\\l", link);
  EXPECT_EQ(cache.remaining_budget(), 67u);
  cache.offer("C:\\longer", LinkState{LinkState::Kind::NotLink, {}});  // 73 > 67: not stored
  EXPECT_EQ(cache.find("C:\\longer"), nullptr);
  EXPECT_EQ(cache.remaining_budget(), 67u);
  cache.offer("C:\\", LinkState{LinkState::Kind::NotLink, {}});  // exactly 67
  EXPECT_NE(cache.find("c:/"), nullptr);
  EXPECT_EQ(cache.remaining_budget(), 0u);
  EXPECT_EQ(*cache.find("C:/l"), link);
}

}  // namespace
}  // namespace okapi
