#include "os/bounded_read.h"

#include <gtest/gtest.h>

#include "support/fake_os.h"

namespace okapi {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "C:\\cfg\\config.json";

TEST(BoundedRead, SizeAgainstTheLimit) {
  struct Row {
    const char* name;
    std::string content;
    std::uint64_t limit;
    bool fits;
  };
  const Row rows[] = {
      {"exactly the limit", std::string(100, 'x'), 100, true},
      {"one byte over", std::string(101, 'x'), 100, false},
      {"empty file", "", 100, true},
      {"empty file, zero limit", "", 0, true},
      {"one byte, zero limit", "x", 0, false},
      {"larger than one read, fits", std::string(200'000, 'y'), 200'000, true},
      {"larger than one read, over", std::string(200'001, 'y'), 200'000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOs os;
    os.add_file(kPath, row.content);
    auto read = read_file_bounded(os, kPath, row.limit);
    if (row.fits) {
      ASSERT_TRUE(read) << read.error().text();
      EXPECT_EQ(*read, row.content);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind, ErrorKind::InvalidData);
      EXPECT_EQ(read.error().text(), "file exceeds size limit");
    }
  }
}

TEST(BoundedRead, StopsReadingOneBytePastTheLimit) {
  FakeOs os;
  os.add_file(kPath, std::string(1'000'000, 'z'));
  EXPECT_FALSE(read_file_bounded(os, kPath, 100'000));
  // 100,001 bytes take two reads of at most 64 KiB; the rest is never asked for.
  EXPECT_EQ(os.counters()[FakeOp::Read], 2);
}

TEST(BoundedRead, DirectoriesAreNotRegularFiles) {
  FakeOs os;
  os.add_dir("C:\\cfg\\dir");
  os.add_file("C:\\target\\real.json", "{}");
  os.add_junction("C:\\cfg\\junction", "C:\\target");
  os.add_symlink("C:\\cfg\\link.json", "C:\\target\\real.json");
  os.add_reparse_point("C:\\cfg\\cloud.json", reparse_tag::kCloud, false, "{}");

  // A final link is opened as itself and refused, whatever it points to; so is
  // any other reparse point, whose content the system would have to produce.
  for (const char* path :
       {"C:\\cfg\\dir", "C:\\cfg\\junction", "C:\\cfg\\link.json", "C:\\cfg\\cloud.json"}) {
    SCOPED_TRACE(path);
    auto read = read_file_bounded(os, path, 100);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(read.error().text(), "not a regular file");
  }
  // Links before the final name are followed.
  EXPECT_EQ(read_file_bounded(os, "C:\\cfg\\junction\\real.json", 100).value_or("<error>"), "{}");
}

TEST(BoundedRead, MissingFileFailsAtOnce) {
  FakeOs os;
  auto read = read_file_bounded(os, kPath, 100);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().is_not_found()) << read.error().text();
  EXPECT_EQ(os.counters().open_read(), 1);
  EXPECT_EQ(os.counters().sleep(), 0);
}

TEST(BoundedRead, RidesOutAShortHold) {
  FakeOs os;
  os.add_file(kPath, "{\"a\":1}");
  const auto start = os.now();
  os.lock_file(kPath, start + 200ms);
  auto read = read_file_bounded(os, kPath, 100);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, "{\"a\":1}");
  EXPECT_EQ(os.now() - start, 200ms);
  EXPECT_EQ(os.counters().open_read(), 21);
}

TEST(BoundedRead, GivesUpOnALongHoldAfterTheRetryWindow) {
  FakeOs os;
  os.add_file(kPath, "{}");
  const auto start = os.now();
  os.lock_file(kPath, start + 1s);
  auto read = read_file_bounded(os, kPath, 100);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().is_os(win32_error::kSharingViolation)) << read.error().text();
  EXPECT_GE(os.now() - start, 500ms);
  EXPECT_LT(os.now() - start, 510ms);
}

TEST(BoundedRead, RetriesOnlyTheTransientOpenErrors) {
  struct Row {
    std::uint32_t code;
    int opens;
  };
  const Row rows[] = {
      {win32_error::kAccessDenied, 4},
      {win32_error::kLockViolation, 4},
      {win32_error::kInvalidName, 1},
      {win32_error::kBadNetPath, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    FakeOs os;
    os.add_file(kPath, "ok");
    os.fail(FakeOp::OpenReadNoFollow, kPath, row.code, 3);
    auto read = read_file_bounded(os, kPath, 100);
    EXPECT_EQ(os.counters().open_read(), row.opens);
    if (row.opens == 1) {
      ASSERT_FALSE(read);
      EXPECT_TRUE(read.error().is_os(row.code));
    } else {
      EXPECT_EQ(read.value_or("<error>"), "ok");
    }
  }
}

TEST(BoundedRead, ErrorsAfterTheOpenAreNotRetried) {
  for (FakeOp op : {FakeOp::FileMetadata, FakeOp::Read}) {
    SCOPED_TRACE(static_cast<int>(op));
    FakeOs os;
    os.add_file(kPath, "content");
    os.fail(op, kPath, win32_error::kLockViolation);
    auto read = read_file_bounded(os, kPath, 100);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is_os(win32_error::kLockViolation));
    EXPECT_EQ(os.counters().open_read(), 1);
  }
}

TEST(BoundedRead, AFileThatGrowsWhileReadIsStillBounded) {
  FakeOs os;
  os.add_file(kPath, std::string(70'000, 'a'));
  os.set_hook([&](FakeOp op, const OsString&) {
    if (op == FakeOp::Read) os.set_content(kPath, std::string(300'000, 'a'));
  });
  auto read = read_file_bounded(os, kPath, 100'000);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ErrorKind::InvalidData);
}

}  // namespace
}  // namespace okapi
