#include "git/path_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "git/scan_state.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

class PathRegistryTest : public ::testing::Test {
 protected:
  const PathRecord& record_of(std::string_view raw) {
    return state.registry.records.at(state.registry.raw_index.at(OsString(raw)));
  }
  void expect_blocked(const GitResult<std::optional<std::string>>& result) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GitAccessError::from(ACCESS_BLOCKED));
  }
  FakeOs os;
  ScanState state;
};

TEST_F(PathRegistryTest, AliasesOfOneLocationShareARecord) {
  os.add_file("C:\\repo\\.git\\config", "[core]\n");
  os.set_last_write("C:\\repo\\.git\\config", 133'000'000'000'000'000);
  ASSERT_EQ(register_path(os, state, "C:\\repo\\.git\\config"), OsString("C:\\repo\\.git\\config"));
  ASSERT_EQ(register_path(os, state, "C:/repo/./.git/config"), OsString("C:\\repo\\.git\\config"));

  ASSERT_EQ(state.registry.records.size(), 1u);
  const PathRecord& record = state.registry.records[0];
  EXPECT_EQ(record.path, "C:\\repo\\.git\\config");
  EXPECT_EQ(record.state, PathRecord::State::Present);
  EXPECT_EQ(record.size, 7u);
  EXPECT_EQ(record.last_write, 133'000'000'000'000'000u);
  EXPECT_EQ(record.aliases,
            (std::vector<OsString>{"C:\\repo\\.git\\config", "C:/repo/./.git/config"}));
  EXPECT_EQ(record.content, nullptr);
}

TEST_F(PathRegistryTest, ALetterCaseVariantGetsItsOwnRecord) {
  os.add_file("C:\\repo\\.git\\config");
  ASSERT_TRUE(register_path(os, state, "C:\\repo\\.git\\config").has_value());
  EXPECT_EQ(register_path(os, state, "C:\\REPO\\.git\\config"), OsString("C:\\REPO\\.git\\config"));
  EXPECT_EQ(state.registry.records.size(), 2u);
}

TEST_F(PathRegistryTest, ASecondRegistrationOfARawPathQueriesNothing) {
  os.add_file("C:\\repo\\HEAD");
  ASSERT_TRUE(register_path(os, state, "C:\\repo\\HEAD").has_value());
  os.reset_counters();
  EXPECT_EQ(register_path(os, state, "C:\\repo\\HEAD"), OsString("C:\\repo\\HEAD"));
  EXPECT_EQ(os.counters().metadata(), 0);
  EXPECT_EQ(state.registry.records[0].aliases.size(), 1u);
}

TEST_F(PathRegistryTest, AMissingPathIsRecordedAndReadsAsAbsent) {
  const auto text = read_checked_file(os, state, "C:\\nowhere\\config");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_FALSE(text->has_value());
  EXPECT_EQ(record_of("C:\\nowhere\\config").state, PathRecord::State::Missing);
}

TEST_F(PathRegistryTest, ResolutionRefusalsPassThrough) {
  const auto refused = register_path(os, state, "\\\\server\\share\\config");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), GitAccessError::from(NETWORK_REFUSAL));
  EXPECT_TRUE(state.registry.raw_index.empty());
}

TEST_F(PathRegistryTest, AtMost16384RawPaths) {
  // Distinct spellings of one location: fifteen "." components, each after '/' or '\'.
  const auto spelling = [](unsigned bits) {
    OsString raw = "C:\\r";
    for (int bit = 0; bit < 15; ++bit) raw += (bits >> bit) & 1U ? "\\." : "/.";
    return raw + "\\f";
  };
  for (unsigned i = 0; i < 16'384; ++i) {
    ASSERT_TRUE(register_path(os, state, spelling(i)).has_value()) << i;
  }
  EXPECT_EQ(state.registry.records.size(), 1u);
  const auto refused = register_path(os, state, spelling(16'384));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), GitAccessError::from(ACCESS_BLOCKED));
  EXPECT_TRUE(register_path(os, state, spelling(7)).has_value());  // known paths still answer
}

TEST_F(PathRegistryTest, AtMost8192Locations) {
  for (int i = 0; i < 8'192; ++i) {
    ASSERT_TRUE(register_path(os, state, "C:\\d\\f" + std::to_string(i)).has_value()) << i;
  }
  const auto refused = register_path(os, state, "C:\\d\\one-more");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), GitAccessError::from(ACCESS_BLOCKED));
  EXPECT_TRUE(register_path(os, state, "C:/d/f7").has_value());  // a new alias of a known location
}

TEST_F(PathRegistryTest, ReadsAFileAndKeepsItsBytes) {
  os.add_file("C:\\repo\\.git\\HEAD", "ref: refs/heads/main\n");
  const auto text = read_checked_file(os, state, "C:\\repo\\.git\\HEAD");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(text->value(), "ref: refs/heads/main\n");
  ASSERT_NE(record_of("C:\\repo\\.git\\HEAD").content, nullptr);
  EXPECT_EQ(*record_of("C:\\repo\\.git\\HEAD").content, "ref: refs/heads/main\n");
  EXPECT_EQ(state.bytes_read, 21u);
}

TEST_F(PathRegistryTest, OneMebibyteIsTheLargestFile) {
  os.add_file("C:\\exact", std::string(1'048'576, 'a'));
  os.add_file("C:\\over", std::string(1'048'577, 'a'));
  const auto exact = read_checked_file(os, state, "C:\\exact");
  ASSERT_TRUE(exact.has_value()) << exact.error().message;
  EXPECT_EQ(exact->value().size(), 1'048'576u);
  expect_blocked(read_checked_file(os, state, "C:\\over"));
}

TEST_F(PathRegistryTest, TheAttemptReadsAtMostFourMebibytes) {
  for (int i = 0; i < 5; ++i)
    os.add_file("C:\\big" + std::to_string(i), std::string(1'000'000, 'x'));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(read_checked_file(os, state, "C:\\big" + std::to_string(i)).has_value()) << i;
  }
  expect_blocked(read_checked_file(os, state, "C:\\big4"));
}

TEST_F(PathRegistryTest, RereadingOneFileCountsEveryTime) {
  os.add_file("C:\\big", std::string(1'000'000, 'x'));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(read_checked_file(os, state, "C:\\big").has_value()) << i;
  expect_blocked(read_checked_file(os, state, "C:\\big"));
}

TEST_F(PathRegistryTest, RefusesWhatIsNotPlainUtf8Text) {
  os.add_file("C:\\latin1", "caf\xE9");
  os.add_dir("C:\\dir");
  expect_blocked(read_checked_file(os, state, "C:\\latin1"));
  expect_blocked(read_checked_file(os, state, "C:\\dir"));
}

// Git stops at a NUL in a key, a HEAD or a .git file, where we would read on.
TEST_F(PathRegistryTest, AFileWithANulByteIsRefused) {
  os.add_file("C:\\repo\\.git\\HEAD", std::string("ref: refs/heads/main\0x\n", 23));
  os.add_file("C:\\repo\\.git\\config", std::string("[core]\n\0", 8));
  expect_blocked(read_checked_file(os, state, "C:\\repo\\.git\\HEAD"));
  expect_blocked(read_checked_file(os, state, "C:\\repo\\.git\\config"));
  EXPECT_EQ(record_of("C:\\repo\\.git\\HEAD").content, nullptr);
}

TEST_F(PathRegistryTest, ContentThatChangesBetweenReadsIsRefused) {
  os.add_file("C:\\repo\\config", "[core]\n\tbare = false\n");
  ASSERT_TRUE(read_checked_file(os, state, "C:\\repo\\config").has_value());
  os.set_content("C:\\repo\\config", "[core]\n\tbare = true!\n");  // same length
  expect_blocked(read_checked_file(os, state, "C:/repo/config"));
}

TEST_F(PathRegistryTest, AFileThatGrowsPastTheLimitWhileOpenIsRefused) {
  os.add_file("C:\\grows", "small");
  os.set_hook([&](FakeOp op, const OsString&) {
    if (op == FakeOp::OpenReadNoFollow) {
      os.set_content("C:\\grows", std::string(1'048'577, 'g'));
    }
  });
  expect_blocked(read_checked_file(os, state, "C:\\grows"));
}

TEST_F(PathRegistryTest, ALinkPutInPlaceOfTheFileBeforeItIsOpenedIsRefused) {
  os.add_file("C:\\repo\\HEAD", "ref: refs/heads/main\n");
  os.add_file("C:\\elsewhere\\HEAD", "ref: refs/heads/other\n");
  os.set_hook([&](FakeOp op, const OsString&) {
    if (op != FakeOp::OpenRead && op != FakeOp::OpenReadNoFollow) return;
    os.remove("C:\\repo\\HEAD");
    os.add_symlink("C:\\repo\\HEAD", "C:\\elsewhere\\HEAD");
  });
  expect_blocked(read_checked_file(os, state, "C:\\repo\\HEAD"));
}

TEST_F(PathRegistryTest, CloudPlaceholdersAreNotRead) {
  for (const std::uint32_t attribute : {file_attribute::kOffline, file_attribute::kRecallOnOpen,
                                        file_attribute::kRecallOnDataAccess}) {
    SCOPED_TRACE(attribute);
    const OsString path = "C:\\cloud\\" + std::to_string(attribute);
    os.add_file(path, "[core]\n");
    os.set_attributes(path, attribute);
    expect_blocked(read_checked_file(os, state, path));
  }
  EXPECT_EQ(os.counters().open_read(), 0);
}

TEST_F(PathRegistryTest, SystemFailuresGiveTheSystemMessage) {
  os.add_file("C:\\locked", "x");
  os.lock_file("C:\\locked", os.now() + std::chrono::seconds(10));
  const auto locked = read_checked_file(os, state, "C:\\locked");
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error().message, FakeOs::error(32).text());

  os.add_file("C:\\denied", "x");
  os.fail(FakeOp::MetadataFollow, "C:\\denied", 5, 2);  // at registration and at reading
  const auto denied = read_checked_file(os, state, "C:\\denied");
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error().message, "Access is denied. (os error 5)");

  os.add_file("C:\\unreadable", "x");
  os.fail(FakeOp::Read, "", 5);
  expect_blocked(read_checked_file(os, state, "C:\\unreadable"));
}

}  // namespace
}  // namespace okapi
