#include "status/status_document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_os.h"

namespace okapi {
namespace {

using Reason = DocumentRefusal::Reason;

TEST(StatusDocument, RefusalsSayWhatAndWhere) {
  const struct {
    std::string bytes;
    Reason reason;
    std::size_t byte_offset;
    std::uint32_t line;
  } rows[] = {
      {"{\"model\":\n{\"display_name\":\"\xFF\"}}", Reason::NotUtf8, 27, 0},
      {"{}\n\nx", Reason::NotOneDocument, 0, 3},
      {"\xEF\xBB\xBF{}", Reason::NotOneDocument, 0, 1},
      {"", Reason::NotOneDocument, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    const auto parsed = parse_status_document(row.bytes);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().reason, row.reason);
    if (row.reason == Reason::NotUtf8) {
      EXPECT_EQ(parsed.error().byte_offset, row.byte_offset);
    }
    if (row.reason == Reason::NotOneDocument) {
      EXPECT_EQ(parsed.error().position.line, row.line);
      EXPECT_FALSE(parsed.error().detail.empty());
    }
  }
  const auto read = parse_status_document(R"({"agent":{"name":"Bob"}})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->agent, "Bob");
}

TEST(StatusDocument, StandardInputUpToTheLimit) {
  FakeOs os;
  os.set_stdin_chunk(1000);
  os.set_stdin(std::string(kMaxStatusInputBytes, ' '));
  const auto whole = read_status_stdin(os);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), kMaxStatusInputBytes);

  os.set_stdin(std::string(kMaxStatusInputBytes + 1, ' '));
  const auto too_large = read_status_stdin(os);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().reason, Reason::TooLarge);

  os.fail(FakeOp::ReadStdin, "", 6);
  const auto unreadable = read_status_stdin(os);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().reason, Reason::Unreadable);
  EXPECT_NE(unreadable.error().detail.find("(os error 6)"), std::string::npos);
}

}  // namespace
}  // namespace okapi
