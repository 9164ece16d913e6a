#include "status/helper_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr std::size_t kLimit = 1'048'576;
const std::string kDocument =
    R"({"model":{"display_name":"Opus"},"workspace":{"current_dir":"C:\\work\\repo"},)"
    R"("rate_limits":{"five_hour":{"used_percentage":70,"resets_at":1767233100}}})";
const std::string kSep = "\x1b[2m | \x1b[0m";

// The document grown to exactly `size` bytes with trailing white space.
std::string padded(std::size_t size) {
  return kDocument + std::string(size - kDocument.size(), ' ');
}

// Records what the pluggable steps were asked and when.
struct Recorder {
  HelperSettings settings;
  std::optional<std::string> branch_answer;
  std::vector<std::string> calls;
  std::optional<std::string> branch_cwd;
  UiLanguage language_at_branch = UiLanguage::English;
  std::string stdout_at_pane;
  std::optional<std::string> pane_branch;
  std::uint64_t pane_now_ms = 0;
  std::optional<StatusInput> pane_input;

  HelperSteps steps(FakeOs& fake) {
    HelperSteps s;
    s.load_settings = [this](Os&) {
      calls.push_back("settings");
      return settings;
    };
    s.query_branch = [this](Os&, const std::string& cwd) {
      calls.push_back("branch");
      branch_cwd = cwd;
      language_at_branch = ui_language();
      return branch_answer;
    };
    s.write_pane_status = [this, &fake](Os&, const StatusInput& in,
                                        const std::optional<std::string>& branch,
                                        std::uint64_t now_ms) {
      calls.push_back("pane");
      stdout_at_pane = fake.stdout_text();
      pane_input = in;
      pane_branch = branch;
      pane_now_ms = now_ms;
    };
    return s;
  }
};

class HelperMain : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(UiLanguage::English); }

  int run(std::string input) {
    os_.set_stdin(std::move(input));
    return run_status_helper(os_, recorder_.steps(os_));
  }

  FakeOs os_;
  Recorder recorder_;
};

TEST_F(HelperMain, StartUpFailureIsReportedAndNothingElseHappens) {
  os_.fail_secure_library_search(87);
  EXPECT_EQ(run(kDocument), 1);
  EXPECT_EQ(os_.stderr_text(), "OKAPI status helper: cannot secure DLL search: " +
                                   FakeOs::message_for(87) + " (os error 87)\n");
  EXPECT_EQ(os_.stdout_text(), "");
  EXPECT_EQ(os_.counters()[FakeOp::ReadStdin], 0);
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(HelperMain, BadInputStopsQuietly) {
  struct Row {
    const char* name;
    std::string input;
  };
  const Row rows[] = {
      {"empty", ""},
      {"one byte over the limit", padded(kLimit + 1)},
      {"far over the limit", padded(3 * kLimit)},
      {"invalid UTF-8", R"({"model":{"display_name":")"
                        "\xFF"
                        R"("}})"},
      {"byte-order mark", "\xEF\xBB\xBF" + kDocument},
      {"trailing x", kDocument + "x"},
      {"too deep", std::string(128, '[') + std::string(128, ']')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeOs fake;
    Recorder recorder;
    fake.set_stdin(row.input);
    EXPECT_EQ(run_status_helper(fake, recorder.steps(fake)), 0);
    EXPECT_EQ(fake.stdout_text(), "");
    EXPECT_EQ(fake.stderr_text(), "");
    EXPECT_TRUE(recorder.calls.empty());
  }
}

TEST_F(HelperMain, ReadFailureStopsQuietly) {
  os_.fail(FakeOp::ReadStdin, "", 6);
  EXPECT_EQ(run(kDocument), 0);
  EXPECT_EQ(os_.stdout_text(), "");
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(HelperMain, ReadsNoMoreThanOneByteBeyondTheLimit) {
  os_.set_stdin_chunk(4096);
  EXPECT_EQ(run(padded(2 * kLimit)), 0);
  // 256 full reads reach the limit; the 257th brings the one byte that decides.
  EXPECT_EQ(os_.counters()[FakeOp::ReadStdin], 257);
  EXPECT_EQ(os_.stdout_text(), "");
}

TEST_F(HelperMain, DocumentOfExactlyTheLimitIsShown) {
  os_.set_stdin_chunk(1000);  // short reads are put together
  EXPECT_EQ(run(padded(kLimit)), 0);
  EXPECT_NE(os_.stdout_text().find("[Opus]"), std::string::npos);
}

TEST_F(HelperMain, StepsRunInOrderWithOneTimestamp) {
  os_.set_system_time_ms(1767225600000);  // 2h5m before the reset
  recorder_.branch_answer = "main";
  EXPECT_EQ(run(kDocument), 0);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"settings", "branch", "pane"}));
  EXPECT_EQ(recorder_.branch_cwd, "C:\\work\\repo");
  const std::string line = "\x1b[36m[Opus]\x1b[0m" + kSep + "repo" + kSep + "\x1b[31mmain\x1b[0m" +
                           kSep + "5h: \x1b[33m70%\x1b[0m \x1b[2m\xE2\x86\xBA 2h5m\x1b[0m";
  EXPECT_EQ(os_.stdout_text(), line);
  // The line is out before the pane file is touched, and both share branch and time.
  EXPECT_EQ(recorder_.stdout_at_pane, line);
  EXPECT_EQ(recorder_.pane_branch, "main");
  EXPECT_EQ(recorder_.pane_now_ms, 1767225600000u);
  ASSERT_TRUE(recorder_.pane_input);
  EXPECT_EQ(recorder_.pane_input->model, "Opus");
  EXPECT_EQ(os_.stderr_text(), "");
}

TEST_F(HelperMain, SettingsChooseLanguageSegmentsAndWhetherToAskForTheBranch) {
  os_.set_system_time_ms(1767225600000);
  recorder_.settings.language = UiLanguage::Russian;
  recorder_.settings.line_fields.model = false;
  recorder_.settings.line_fields.dir = false;
  recorder_.branch_answer = "dev";
  EXPECT_EQ(run(kDocument), 0);
  EXPECT_EQ(recorder_.language_at_branch, UiLanguage::Russian);
  EXPECT_EQ(ui_language(), UiLanguage::Russian);
  EXPECT_EQ(os_.stdout_text(), "\x1b[32mdev\x1b[0m" + kSep +
                                   "5h: \x1b[33m70%\x1b[0m \x1b[2m\xE2\x86\xBA "
                                   "2\xD1\x87"
                                   "5\xD0\xBC\x1b[0m");
}

TEST_F(HelperMain, NoBranchQueryWhenSwitchedOffOrWithoutDirectory) {
  recorder_.settings.line_fields.branch = false;
  recorder_.branch_answer = "dev";
  EXPECT_EQ(run(kDocument), 0);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"settings", "pane"}));
  EXPECT_EQ(recorder_.pane_branch, std::nullopt);

  FakeOs fake;
  Recorder recorder;
  recorder.branch_answer = "dev";
  fake.set_stdin(R"({"model":{"display_name":"Opus"}})");
  EXPECT_EQ(run_status_helper(fake, recorder.steps(fake)), 0);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"settings", "pane"}));
}

TEST_F(HelperMain, FailedWriteToStandardOutputStillWritesThePane) {
  os_.fail(FakeOp::WriteStdout, "", 232);
  EXPECT_EQ(run(kDocument), 0);
  EXPECT_EQ(recorder_.calls.back(), "pane");
  EXPECT_EQ(os_.stderr_text(), "");
}

TEST_F(HelperMain, EmptyDocumentPrintsNothingButStillRunsEveryStep) {
  EXPECT_EQ(run("{}"), 0);
  EXPECT_EQ(os_.stdout_text(), "");
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"settings", "pane"}));
  EXPECT_EQ(recorder_.pane_input, StatusInput{});
}

TEST(EmptyHelperSteps, PrintTheLineWithDefaults) {
  FakeOs fake;
  fake.set_stdin(kDocument);
  EXPECT_EQ(run_status_helper(fake, HelperSteps{}), 0);
  EXPECT_EQ(fake.stdout_text().substr(0, 15), "\x1b[36m[Opus]\x1b[0m");
}

class DefaultHelperSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    os_.set_system_time_ms(1767225600000);
    os_.set_env("APPDATA", "C:\\Users\\me\\AppData\\Roaming");
    os_.set_env("OKAPI_STATUS_DIR", "C:\\status");
    os_.set_env("OKAPI_PANE_ID", "12");
    os_.set_stdin(kDocument);
  }
  void TearDown() override { set_ui_language(UiLanguage::English); }
  void config(std::string_view text) {
    os_.add_file("C:\\Users\\me\\AppData\\Roaming\\okapi\\config.json", text);
  }

  FakeOs os_;
};

TEST_F(DefaultHelperSteps, ConfigurationChoosesSegmentsAndLanguage) {
  config(R"({"language":"ru","claudeStatus":{"lineFields":{"model":false,"dir":false}}})");
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_EQ(os_.stdout_text(),
            "5h: \x1b[33m70%\x1b[0m \x1b[2m\xE2\x86\xBA 2\xD1\x87"
            "5\xD0\xBC\x1b[0m");
  EXPECT_EQ(ui_language(), UiLanguage::Russian);
}

TEST_F(DefaultHelperSteps, BrokenConfigurationGivesEverySegmentInEnglish) {
  config(R"({"language":"ru","claudeStatus":{"lineFields":{"model":false}},})");
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_EQ(os_.stdout_text(), "\x1b[36m[Opus]\x1b[0m" + kSep + "repo" + kSep +
                                   "5h: \x1b[33m70%\x1b[0m \x1b[2m\xE2\x86\xBA 2h5m\x1b[0m");
  EXPECT_EQ(ui_language(), UiLanguage::English);
}

TEST_F(DefaultHelperSteps, PaneFileFollowsTheLine) {
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_EQ(os_.file_content("C:\\status\\12.json"),
            R"({"model":"Opus","cwd":"C:\\work\\repo","branch":null,"contextPct":null,)"
            R"("fiveHourPct":70.0,"fiveHourResetsAt":1767233100.0,"sevenDayPct":null,)"
            R"("agent":null,"updatedAtMs":1767225600000})");
}

TEST_F(DefaultHelperSteps, LoneSurrogateReadsAsReplacementCharacterOnLineAndPane) {
  os_.set_stdin(R"({"model":{"display_name":"\ud800"},"session_id":"\udc00"})");
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_EQ(os_.stdout_text(), "\x1b[36m[\xEF\xBF\xBD]\x1b[0m");
  EXPECT_EQ(os_.file_content("C:\\status\\12.json"),
            "{\"model\":\"\xEF\xBF\xBD\",\"cwd\":null,\"branch\":null,\"contextPct\":null,"
            "\"fiveHourPct\":null,\"fiveHourResetsAt\":null,\"sevenDayPct\":null,"
            "\"agent\":null,\"updatedAtMs\":1767225600000}");
}

TEST_F(DefaultHelperSteps, PaneFileIsWrittenWhenStandardOutputFails) {
  os_.fail(FakeOp::WriteStdout, "", 232);
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_TRUE(os_.exists("C:\\status\\12.json"));
  EXPECT_EQ(os_.stderr_text(), "");
}

TEST_F(DefaultHelperSteps, NoPaneFileWhenInputIsRefused) {
  os_.set_stdin("{} x");
  EXPECT_EQ(run_status_helper(os_, default_helper_steps()), 0);
  EXPECT_FALSE(os_.exists("C:\\status"));
  EXPECT_EQ(os_.counters().open_read(), 0);  // no configuration read either
}

}  // namespace
}  // namespace okapi
