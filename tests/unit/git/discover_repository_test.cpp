#include "git/discover_repository.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/win_path.h"
#include "git/scan_state.h"
#include "support/fake_os.h"
#include "support/repo_builder.h"

namespace okapi {
namespace {

class DiscoverRepository : public ::testing::Test {
 protected:
  GitResult<std::optional<RepoLayout>> discover(const OsString& dir) {
    return discover_repository(os, state, dir);
  }
  void expect_layout(const OsString& dir, const RepoLayout& expected) {
    SCOPED_TRACE(dir);
    const auto found = discover(dir);
    ASSERT_TRUE(found.has_value()) << found.error().message;
    ASSERT_TRUE(found->has_value()) << "no repository";
    EXPECT_EQ(WinPath((*found)->work_tree), WinPath(expected.work_tree)) << (*found)->work_tree;
    EXPECT_EQ(WinPath((*found)->git_dir), WinPath(expected.git_dir)) << (*found)->git_dir;
    EXPECT_EQ(WinPath((*found)->common_dir), WinPath(expected.common_dir)) << (*found)->common_dir;
  }
  void expect_refused(const OsString& dir, const BilingualText& message) {
    SCOPED_TRACE(dir);
    const auto found = discover(dir);
    ASSERT_FALSE(found.has_value())
        << "found " << (found->has_value() ? (*found)->git_dir : "none");
    EXPECT_EQ(found.error(), GitAccessError::from(message));
  }
  void expect_none(const OsString& dir) {
    SCOPED_TRACE(dir);
    const auto found = discover(dir);
    ASSERT_TRUE(found.has_value()) << found.error().message;
    EXPECT_FALSE(found->has_value()) << (*found)->git_dir;
  }
  bool registered(const OsString& raw) const { return state.registry.raw_index.contains(raw); }

  FakeOs os;
  RepoBuilder repos{os};
  ScanState state;
};

TEST_F(DiscoverRepository, AWorkTreeFoundFromASubdirectory) {
  const RepoLayout repo = repos.work_tree("C:\\w\\repo");
  os.add_dir("C:\\w\\repo\\sub");
  expect_layout("C:\\w\\repo\\sub", repo);
}

TEST_F(DiscoverRepository, EveryPathThatDecidedTheWalkIsRegistered) {
  repos.work_tree("C:\\w\\repo");
  os.add_dir("C:\\w\\repo\\sub");
  ASSERT_TRUE(discover("C:\\w\\repo\\sub").has_value());
  // The level below the repository: its .git and its HEAD (as a bare candidate).
  EXPECT_TRUE(registered("C:\\w\\repo\\sub\\.git"));
  EXPECT_TRUE(registered("C:\\w\\repo\\sub\\HEAD"));
  // The repository's own files and the directories that made it one.
  EXPECT_TRUE(registered("C:\\w\\repo\\.git"));
  EXPECT_TRUE(registered("C:\\w\\repo\\.git\\HEAD"));
  EXPECT_TRUE(registered("C:\\w\\repo\\.git\\commondir"));
  EXPECT_TRUE(registered("C:\\w\\repo\\.git\\objects"));
  EXPECT_TRUE(registered("C:\\w\\repo\\.git\\refs"));
}

TEST_F(DiscoverRepository, ALinkedWorkTreeUsesItsCommonDirectory) {
  const RepoLayout main = repos.work_tree("C:\\w\\main");
  const RepoLayout feature = repos.linked_work_tree(main, "C:\\w\\feature", "feature");
  os.set_content("C:\\w\\feature\\.git", "gitdir: ../main/.git/worktrees/feature\n");
  expect_layout("C:\\w\\feature", feature);
  EXPECT_EQ(WinPath(feature.common_dir), WinPath("C:\\w\\main\\.git"));
}

TEST_F(DiscoverRepository, ABareRepository) {
  repos.bare("C:\\bare.git");
  expect_layout("C:\\bare.git", RepoLayout{"C:\\bare.git", "C:\\bare.git", "C:\\bare.git"});
}

TEST_F(DiscoverRepository, NoRepositoryForAMissingStartAFileOrAnEmptyTree) {
  os.add_file("C:\\w\\file.txt", "x");
  os.add_dir("C:\\w\\empty");
  expect_none("C:\\w\\missing");
  expect_none("C:\\w\\file.txt");
  expect_none("C:\\w\\empty");
}

TEST_F(DiscoverRepository, ADotGitThatIsNotAGitDirectoryIsPassedBy) {
  const RepoLayout outer = repos.work_tree("C:\\w");
  os.add_dir("C:\\w\\repo\\.git");  // no HEAD
  expect_layout("C:\\w\\repo", outer);
  EXPECT_TRUE(registered("C:\\w\\repo\\HEAD"));  // tried as a bare repository too
}

TEST_F(DiscoverRepository, HeadDecidesWhetherADirectoryIsARepository) {
  const RepoLayout outer = repos.work_tree("C:\\w");
  const RepoLayout inner = repos.work_tree("C:\\w\\inner");
  struct Row {
    std::string head;
    bool inner_is_a_repository;
  };
  const Row rows[] = {
      {"ref: refs/heads/main\n", true},
      {std::string(RepoBuilder::kObjectName) + "\n", true},
      {"ref: heads/x", false},
      {"Ref: refs/heads/x", false},
      {std::string(RepoBuilder::kObjectName).substr(0, 39), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.head);
    state = ScanState{};
    repos.set_head(inner, row.head);
    expect_layout("C:\\w\\inner", row.inner_is_a_repository ? inner : outer);
  }
}

// Git reads the first 255 bytes of HEAD, and never through a link: a longer
// HEAD, or one that is a link or another reparse point, is refused rather
// than judged differently.
TEST_F(DiscoverRepository, AHeadGitWouldReadDifferentlyIsRefused) {
  const RepoLayout repo = repos.work_tree("C:\\w\\repo");
  const OsString head = "C:\\w\\repo\\.git\\HEAD";

  repos.set_head(repo, "ref: refs/heads/" + std::string(240, 'x'));  // 256 bytes
  expect_refused("C:\\w\\repo", ACCESS_BLOCKED);

  state = ScanState{};
  repos.set_head(repo, "ref: refs/heads/" + std::string(239, 'x'));  // 255 bytes
  expect_layout("C:\\w\\repo", repo);

  for (const std::string kind : {"symlink", "cloud file", "placeholder"}) {
    SCOPED_TRACE(kind);
    state = ScanState{};
    os.remove(head);
    if (kind == "symlink") {
      os.add_file("C:\\elsewhere\\HEAD", "ref: refs/heads/main\n");
      os.add_symlink(head, "C:\\elsewhere\\HEAD");
    } else if (kind == "cloud file") {
      os.add_reparse_point(head, reparse_tag::kCloud, false, "ref: refs/heads/main\n");
    } else {
      os.add_file(head, "ref: refs/heads/main\n");
      os.set_attributes(head, file_attribute::kRecallOnDataAccess);
    }
    expect_refused("C:\\w\\repo", ACCESS_BLOCKED);
  }
}

TEST_F(DiscoverRepository, MalformedGitFilesAreRefused) {
  repos.work_tree("C:\\w\\main");
  repos.work_tree("C:\\Users\\me\\main");
  os.set_env("HOME", "C:\\Users\\me");
  os.add_dir("C:\\w\\plain");
  const std::string rows[] = {
      "gitdir:",
      "gitdir: \n",
      "GITDIR: ../main/.git",
      "gitdir:../main/.git",    // Git requires the space
      "gitdir:  ../main/.git",  // white space Git would keep
      "gitdir: ../main/.git \n",
      "gitdir: ../main/.git\t\n",
      "gitdir: ~/main/.git",  // Git does not expand it
      "gitdir: %(prefix)/main/.git",
      "gitdir: \\w\\main\\.git",  // on Git's current drive
      "gitdir: C:w\\main\\.git",  // in the drive's own current directory
      "gitdir: ../plain",         // not a Git directory
      "gitdir: ../missing",
      "ref: refs/heads/main",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    state = ScanState{};
    os.add_file("C:\\w\\wt\\.git", text);
    expect_refused("C:\\w\\wt", ACCESS_BLOCKED);
  }
}

TEST_F(DiscoverRepository, AGitFileTargetIsJoinedToItsFolderAsText) {
  const RepoLayout main = repos.work_tree("C:\\w\\main");
  for (const std::string text : {"gitdir: ../main/.git", "gitdir: ..\\main\\.git\r\n",
                                 "gitdir: C:/w/main/.git\n", "gitdir: C:\\w\\x\\..\\main\\.git"}) {
    SCOPED_TRACE(text);
    state = ScanState{};
    os.add_file("C:\\w\\wt\\.git", text);
    expect_layout("C:\\w\\wt", RepoLayout{"C:\\w\\wt", main.git_dir, main.common_dir});
  }
}

TEST_F(DiscoverRepository, CommondirFilesGitCannotUseAreRefused) {
  repos.work_tree("C:\\w");
  // A bare-looking directory below the outer repository: walking on past it
  // would examine the outer repository while Git fails or uses this one.
  const RepoLayout inner = repos.bare("C:\\w\\inner");
  for (const std::string text :
       {"", "\n", "\r\n", " ../..", "../.. ", "~/x", "%(prefix)/x", "\\x", "C:x"}) {
    SCOPED_TRACE(text);
    state = ScanState{};
    os.add_file("C:\\w\\inner\\commondir", text);
    expect_refused("C:\\w\\inner", ACCESS_BLOCKED);
  }
  state = ScanState{};
  os.add_file("C:\\w\\inner\\commondir", ".\n");
  expect_layout("C:\\w\\inner", inner);
}

TEST_F(DiscoverRepository, ObjectsAndRefsMustBePlainDirectories) {
  const RepoLayout outer = repos.work_tree("C:\\w");
  const RepoLayout inner = repos.work_tree("C:\\w\\inner");

  // Missing: not a Git directory, the walk goes on.
  os.remove("C:\\w\\inner\\.git\\refs");
  expect_layout("C:\\w\\inner", outer);

  // A junction to a local directory is followed.
  state = ScanState{};
  os.add_dir("C:\\store\\refs");
  os.add_junction("C:\\w\\inner\\.git\\refs", "C:\\store\\refs");
  expect_layout("C:\\w\\inner", inner);

  // There but not a directory: Git would take it; the gate refuses.
  os.remove("C:\\w\\inner\\.git\\refs");
  os.add_dir("C:\\w\\inner\\.git\\refs");
  for (const char* name : {"objects", "refs"}) {
    SCOPED_TRACE(name);
    state = ScanState{};
    const OsString path = join_path("C:\\w\\inner\\.git", name);
    os.remove(path);
    os.add_file(path, "");
    expect_refused("C:\\w\\inner", ACCESS_BLOCKED);
    os.remove(path);
    os.add_dir(path);
  }
  state = ScanState{};
  os.set_attributes("C:\\w\\inner\\.git\\objects", file_attribute::kRecallOnOpen);
  expect_refused("C:\\w\\inner", ACCESS_BLOCKED);
}

TEST_F(DiscoverRepository, NothingLeadsToAShare) {
  os.add_share("\\\\srv\\share");
  os.add_dir("\\\\srv\\share\\repo\\.git");
  os.add_symlink("C:\\lnk", "\\\\srv\\share", /*is_dir=*/true);
  repos.work_tree("C:\\w\\main");
  const std::pair<OsString, std::string> rows[] = {
      {"C:\\w\\a\\.git", "gitdir: //srv/share/repo/.git\n"},
      {"C:\\w\\b\\.git", "gitdir: C:/lnk/repo/.git\n"},
      {"C:\\w\\main\\.git\\commondir", "../../../lnk/repo/.git\n"},
  };
  for (const auto& [file, text] : rows) {
    SCOPED_TRACE(text);
    state = ScanState{};
    os.add_file(file, text);
    expect_refused(WinPath(file).parent()->text(), NETWORK_REFUSAL);
    EXPECT_TRUE(os.network_touches().empty()) << os.network_touches().front().path;
    os.remove(file);
  }
}

// Git decides "is a Git directory" with the commondir target joined to the
// directory as written, and then uses it joined to the resolved directory.
TEST_F(DiscoverRepository, ACommondirThatMeansTwoPlacesIsRefused) {
  repos.make_git_dir("C:\\store\\x\\common");
  repos.make_git_dir("C:\\w\\repo\\common");
  os.add_file("C:\\store\\x\\gd\\HEAD", "ref: refs/heads/main\n");
  os.add_file("C:\\store\\x\\gd\\commondir", "../common\n");
  os.add_junction("C:\\w\\repo\\.git", "C:\\store\\x\\gd");
  // Through the link: C:\store\x\common; as written: C:\w\repo\common.
  expect_refused("C:\\w\\repo", ACCESS_BLOCKED);

  state = ScanState{};
  os.set_content("C:\\store\\x\\gd\\commondir", "C:/store/x/common\n");
  expect_layout("C:\\w\\repo",
                RepoLayout{"C:\\w\\repo", "C:\\store\\x\\gd", "C:\\store\\x\\common"});
}

}  // namespace
}  // namespace okapi
