#include "status/atomic_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_os.h"

namespace okapi {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Records the path of every temporary file the writer creates.
class AtomicWriteTest : public ::testing::Test {
 protected:
  AtomicWriteTest() {
    os.add_dir("C:\\status");
    os.set_hook([this](FakeOp op, const OsString& path) {
      if (op == FakeOp::CreateNewFile) temps.push_back(path);
    });
  }

  FakeOs os;
  std::vector<OsString> temps;
};

TEST_F(AtomicWriteTest, WritesThroughATemporaryFileBesideTheTarget) {
  os.add_file("C:\\status\\7.json", "old");
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "{\"model\":null}"));
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "second"));

  EXPECT_EQ(os.file_content("C:\\status\\7.json"), "second");
  EXPECT_THAT(os.names_in("C:\\status"), ElementsAre("7.json"));
  ASSERT_EQ(temps.size(), 2u);
  EXPECT_THAT(temps[0], MatchesRegex("C:\\\\status\\\\7\\.json\\.4242\\.[0-9]+\\.tmp"));
  // The counter is process-wide: each write takes the next value.
  const auto counter = [](const OsString& temp) {
    const auto end = temp.rfind(".tmp");
    const auto begin = temp.rfind('.', end - 1) + 1;
    return std::stoull(temp.substr(begin, end - begin));
  };
  EXPECT_EQ(counter(temps[1]), counter(temps[0]) + 1);
  EXPECT_EQ(os.counters()[FakeOp::Flush], 2);
}

TEST_F(AtomicWriteTest, CreatesMissingParentDirectories) {
  ASSERT_TRUE(write_file_atomically(os, "C:\\new\\deeper\\3.json", "x"));
  EXPECT_EQ(os.file_content("C:\\new\\deeper\\3.json"), "x");

  os.set_cwd("C:\\status");
  ASSERT_TRUE(write_file_atomically(os, "rel\\4.json", "y"));
  EXPECT_EQ(os.file_content("C:\\status\\rel\\4.json"), "y");
  ASSERT_TRUE(write_file_atomically(os, "bare.json", "z"));
  EXPECT_EQ(os.file_content("C:\\status\\bare.json"), "z");
  EXPECT_EQ(temps.back().substr(0, 10), "bare.json.");
}

TEST_F(AtomicWriteTest, ALinkStaysALinkAndItsTargetIsReplaced) {
  struct Row {
    const char* name;
    const char* stored_target;
  };
  const Row rows[] = {
      {"absolute", "C:\\elsewhere\\real.json"},
      {"object-manager form", "\\??\\C:\\elsewhere\\real.json"},
      {"relative", "..\\elsewhere\\real.json"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOs machine;
    std::vector<OsString> created;
    machine.set_hook([&](FakeOp op, const OsString& path) {
      if (op == FakeOp::CreateNewFile) created.push_back(path);
    });
    machine.add_file("C:\\elsewhere\\real.json", "old");
    machine.add_symlink("C:\\status\\7.json", row.stored_target);

    ASSERT_TRUE(write_file_atomically(machine, "C:\\status\\7.json", "new"));
    EXPECT_EQ(machine.file_content("C:\\elsewhere\\real.json"), "new");
    const auto link = machine.peek_metadata("C:\\status\\7.json");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->is_name_surrogate());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(machine.full_path(created[0]).value_or("").rfind("C:\\elsewhere\\real.json.", 0), 0u)
        << created[0];
    EXPECT_THAT(machine.names_in("C:\\elsewhere"), ElementsAre("real.json"));
  }
}

TEST_F(AtomicWriteTest, OnlyOneLinkLevelIsFollowed) {
  os.add_file("C:\\final\\real.json", "old");
  os.add_symlink("C:\\middle\\hop.json", "C:\\final\\real.json");
  os.add_symlink("C:\\status\\7.json", "C:\\middle\\hop.json");
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "new"));
  // The second link is replaced by a plain file; the final target is untouched.
  EXPECT_EQ(os.file_content("C:\\final\\real.json"), "old");
  const auto hop = os.peek_metadata("C:\\middle\\hop.json");
  ASSERT_TRUE(hop);
  EXPECT_FALSE(hop->is_reparse_point());
  EXPECT_EQ(os.file_content("C:\\middle\\hop.json"), "new");
}

TEST_F(AtomicWriteTest, ADanglingLinkGetsItsTargetCreated) {
  os.add_symlink("C:\\status\\7.json", "C:\\later\\real.json");
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "new"));
  EXPECT_EQ(os.file_content("C:\\later\\real.json"), "new");
  EXPECT_EQ(os.file_content("C:\\status\\7.json"), "new");
}

TEST_F(AtomicWriteTest, RenameRidesOutAShortHold) {
  os.add_file("C:\\status\\7.json", "old");
  const auto start = os.now();
  os.block_rename_onto("C:\\status\\7.json", win32_error::kSharingViolation, start + 200ms);
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "new"));
  EXPECT_EQ(os.file_content("C:\\status\\7.json"), "new");
  EXPECT_EQ(os.now() - start, 200ms);
  EXPECT_EQ(os.counters().rename(), 21);
}

TEST_F(AtomicWriteTest, RenameGivesUpAfterTheRetryWindow) {
  for (std::uint32_t code :
       {win32_error::kAccessDenied, win32_error::kSharingViolation, win32_error::kLockViolation}) {
    SCOPED_TRACE(code);
    FakeOs machine;
    machine.add_file("C:\\status\\7.json", "old");
    const auto start = machine.now();
    machine.block_rename_onto("C:\\status\\7.json", code, start + 1s);
    auto written = write_file_atomically(machine, "C:\\status\\7.json", "new");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is_os(code));
    EXPECT_GE(machine.now() - start, 500ms);
    EXPECT_LT(machine.now() - start, 510ms);
    EXPECT_EQ(machine.file_content("C:\\status\\7.json"), "old");
    EXPECT_THAT(machine.names_in("C:\\status"), ElementsAre("7.json"));
  }
}

TEST_F(AtomicWriteTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  struct Row {
    const char* name;
    std::function<void(FakeOs&)> script;
    std::string expected_text;
  };
  const std::string disk_full = FakeOs::error(112).text();
  const Row rows[] = {
      {"write fails", [](FakeOs& m) { m.fail(FakeOp::Write, "", 112); }, disk_full},
      {"write accepts nothing", [](FakeOs& m) { m.accept_zero_bytes(); },
       "failed to write whole buffer"},
      {"flush fails", [](FakeOs& m) { m.fail(FakeOp::Flush, "", 112); }, disk_full},
      {"rename fails otherwise",
       [](FakeOs& m) { m.fail(FakeOp::Rename, "C:\\status\\7.json", 112); }, disk_full},
      {"temporary file cannot be created",
       [](FakeOs& m) { m.fail(FakeOp::CreateNewFile, "", win32_error::kAccessDenied); },
       FakeOs::error(win32_error::kAccessDenied).text()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOs machine;
    machine.add_file("C:\\status\\7.json", "old");
    row.script(machine);
    auto written = write_file_atomically(machine, "C:\\status\\7.json", "new content");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), row.expected_text);
    EXPECT_EQ(machine.file_content("C:\\status\\7.json"), "old");
    EXPECT_THAT(machine.names_in("C:\\status"), ElementsAre("7.json"));
    EXPECT_EQ(machine.counters().delete_file(), 1);
    EXPECT_LE(machine.counters().rename(), 1);
  }
}

TEST_F(AtomicWriteTest, AReadOnlyTemporaryFileIsStillDeleted) {
  os.add_file("C:\\status\\7.json", "old");
  os.set_hook([&](FakeOp op, const OsString& path) {
    if (op == FakeOp::Flush) os.set_read_only(path, true);
  });
  os.fail(FakeOp::Rename, "C:\\status\\7.json", 112);
  ASSERT_FALSE(write_file_atomically(os, "C:\\status\\7.json", "new"));
  EXPECT_THAT(os.names_in("C:\\status"), ElementsAre("7.json"));
}

TEST_F(AtomicWriteTest, ShortWritesAreContinued) {
  os.set_max_write_chunk(3);
  ASSERT_TRUE(write_file_atomically(os, "C:\\status\\7.json", "0123456789"));
  EXPECT_EQ(os.file_content("C:\\status\\7.json"), "0123456789");
  EXPECT_EQ(os.counters()[FakeOp::Write], 4);
}

TEST_F(AtomicWriteTest, APathWithoutFileNameIsRefused) {
  for (const char* path : {"C:\\", "C:\\status\\..", "\\\\?\\C:\\"}) {
    SCOPED_TRACE(path);
    auto written = write_file_atomically(os, path, "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(written.error().text(), "path has no file name");
  }
  EXPECT_TRUE(temps.empty());
}

TEST_F(AtomicWriteTest, AFileInTheWayOfTheDirectoryStopsTheWrite) {
  os.add_file("C:\\status\\file", "x");
  auto written = write_file_atomically(os, "C:\\status\\file\\7.json", "new");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::Os);
  EXPECT_TRUE(temps.empty());
}

}  // namespace
}  // namespace okapi
