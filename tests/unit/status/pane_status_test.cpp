#include "status/pane_status.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr std::uint64_t kNowMs = 1767225600123;

const std::string kEmptyJson =
    R"({"model":null,"cwd":null,"branch":null,"contextPct":null,"fiveHourPct":null,)"
    R"("fiveHourResetsAt":null,"sevenDayPct":null,"agent":null,"updatedAtMs":1767225600123})";

StatusInput full_input() {
  StatusInput in;
  in.model = "Opus \"4\" \\ \xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C";  // Модель
  in.cwd = "C:\\work\\re\xE2\x80\xAEpo";  // the full text, not cleaned
  in.context_pct = 42;
  in.five_hour_pct = 91.5;
  in.five_hour_resets_at = 1767225600000;  // milliseconds, written unchanged
  in.seven_day_pct = -3;
  in.agent = "reviewer";
  return in;
}

TEST(PaneStatusJson, EveryKeyInOrderWithNullForAbsentValues) {
  EXPECT_EQ(pane_status_json(make_pane_status(StatusInput{}, std::nullopt, kNowMs)), kEmptyJson);
}

TEST(PaneStatusJson, ValuesAsReceivedWithJsonEscapes) {
  const std::string expected =
      "{\"model\":\"Opus \\\"4\\\" \\\\ \xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C\","
      "\"cwd\":\"C:\\\\work\\\\re\xE2\x80\xAEpo\",\"branch\":\"feature/x\","
      "\"contextPct\":42.0,\"fiveHourPct\":91.5,\"fiveHourResetsAt\":1767225600000.0,"
      "\"sevenDayPct\":-3.0,\"agent\":\"reviewer\",\"updatedAtMs\":1767225600123}";
  EXPECT_EQ(pane_status_json(make_pane_status(full_input(), "feature/x", kNowMs)), expected);
}

TEST(PaneStatusJson, BranchIsCleanedAndNullWhenNothingRemains) {
  EXPECT_EQ(make_pane_status({}, "ma\tin\xE2\x80\x8B", kNowMs).branch, "main");
  EXPECT_EQ(make_pane_status({}, "\r\n", kNowMs).branch, std::nullopt);
  EXPECT_EQ(make_pane_status({}, std::nullopt, kNowMs).branch, std::nullopt);
}

class WritePaneStatus : public ::testing::Test {
 protected:
  FakeOs os_;
};

TEST_F(WritePaneStatus, WritesTheFileNamedAfterThePane) {
  os_.add_dir("C:\\status");
  os_.set_env("OKAPI_STATUS_DIR", "C:\\status");
  os_.set_env("OKAPI_PANE_ID", "007");
  ASSERT_TRUE(write_pane_status(os_, StatusInput{}, std::nullopt, kNowMs));
  EXPECT_EQ(os_.file_content("C:\\status\\007.json"), kEmptyJson);
  // Only the final file remains.
  EXPECT_EQ(os_.names_in("C:\\status"), std::vector<std::string>{"007.json"});
}

TEST_F(WritePaneStatus, ReplacesAnEarlierFile) {
  os_.add_file("C:\\status\\3.json", "old");
  os_.set_env("OKAPI_STATUS_DIR", "C:\\status");
  os_.set_env("OKAPI_PANE_ID", "3");
  ASSERT_TRUE(write_pane_status(os_, StatusInput{}, std::nullopt, kNowMs));
  EXPECT_EQ(os_.file_content("C:\\status\\3.json"), kEmptyJson);
}

TEST_F(WritePaneStatus, CreatesAMissingFolder) {
  os_.set_env("OKAPI_STATUS_DIR", "C:\\a\\b\\status");
  os_.set_env("OKAPI_PANE_ID", "1");
  ASSERT_TRUE(write_pane_status(os_, StatusInput{}, std::nullopt, kNowMs));
  EXPECT_EQ(os_.file_content("C:\\a\\b\\status\\1.json"), kEmptyJson);
}

TEST_F(WritePaneStatus, RelativeAndEmptyFoldersStartAtTheCurrentDirectory) {
  os_.add_dir("C:\\cur");
  os_.set_cwd("C:\\cur");
  os_.set_env("OKAPI_PANE_ID", "5");
  os_.set_env("OKAPI_STATUS_DIR", "panes");
  ASSERT_TRUE(write_pane_status(os_, StatusInput{}, std::nullopt, kNowMs));
  EXPECT_TRUE(os_.exists("C:\\cur\\panes\\5.json"));
  os_.set_env("OKAPI_STATUS_DIR", "");
  ASSERT_TRUE(write_pane_status(os_, StatusInput{}, std::nullopt, kNowMs));
  EXPECT_TRUE(os_.exists("C:\\cur\\5.json"));
}

TEST_F(WritePaneStatus, NothingWithoutBothVariables) {
  struct Row {
    const char* name;
    std::optional<std::string> dir;
    std::optional<std::string> id;
  };
  const Row rows[] = {
      {"no folder", std::nullopt, "1"},
      {"no pane id", "C:\\status", std::nullopt},
      {"pane id not Unicode", "C:\\status", "1\xED\xA0\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOs os;
    os.add_dir("C:\\status");
    if (row.dir) os.set_env("OKAPI_STATUS_DIR", *row.dir);
    if (row.id) os.set_env("OKAPI_PANE_ID", *row.id);
    EXPECT_TRUE(write_pane_status(os, StatusInput{}, std::nullopt, kNowMs));
    EXPECT_TRUE(os.names_in("C:\\status").empty());
    EXPECT_EQ(os.counters().create_new_file(), 0);
  }
}

TEST_F(WritePaneStatus, PaneIdMustBeOneToTwentyDigits) {
  struct Row {
    std::string id;
    bool accepted;
  };
  const Row rows[] = {
      {"0", true},    {"007", true},    {std::string(20, '9'), true},  {"12a", false},
      {"-1", false},  {"", false},      {std::string(21, '1'), false}, {" 1", false},
      {"1.0", false}, {"..\\1", false}, {"\xD9\xA1", false},  // ARABIC-INDIC DIGIT ONE
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    FakeOs os;
    os.add_dir("C:\\status");
    os.set_env("OKAPI_STATUS_DIR", "C:\\status");
    os.set_env("OKAPI_PANE_ID", row.id);
    const auto written = write_pane_status(os, StatusInput{}, std::nullopt, kNowMs);
    if (row.accepted) {
      EXPECT_TRUE(written);
      EXPECT_EQ(os.names_in("C:\\status"), std::vector<std::string>{row.id + ".json"});
    } else {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().kind, ErrorKind::InvalidInput);
      EXPECT_EQ(written.error().text(), "pane id is not numeric");
      EXPECT_TRUE(os.names_in("C:\\status").empty());
      EXPECT_EQ(os.counters().create_new_file(), 0);
    }
  }
}

}  // namespace
}  // namespace okapi
