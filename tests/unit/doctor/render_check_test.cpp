#include "doctor/render_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui_language.h"
#include "doctor/exit_codes.h"
#include "status/status_document.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr const char* kConfigPath = "C:\\Users\\dev\\AppData\\Roaming\\okapi\\config.json";
const std::string kSep = "\x1b[2m | \x1b[0m";

class RenderCheck : public ::testing::Test {
 protected:
  RenderCheck() {
    os_.set_env("APPDATA", "C:\\Users\\dev\\AppData\\Roaming");
    // Two hours and five minutes before a reset at 1767225600 s.
    os_.set_system_time_ms(1767225600000 - (2 * 3600 + 5 * 60) * 1000);
    branch_ = [this](Os&, const std::string& cwd) {
      asked_.push_back(cwd);
      language_when_asked_ = ui_language();
      return answer_;
    };
  }
  ~RenderCheck() override { set_ui_language(UiLanguage::English); }

  int explain(const std::string& document, bool colour = false) {
    os_.set_stdin(document);
    report_ = Report(colour);
    return explain_render(os_, std::nullopt, branch_, report_);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string text = report_.text();
    for (std::size_t at = 0; at < text.size();) {
      const auto end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  FakeOs os_;
  BranchStep branch_;
  std::optional<std::string> answer_ = "feature/x";
  std::vector<std::string> asked_;
  UiLanguage language_when_asked_ = UiLanguage::English;
  Report report_{false};
};

const std::string kFull =
    R"({"model":{"display_name":"Opus"},"workspace":{"current_dir":"C:\\work\\okapi"},)"
    R"("context_window":{"used_percentage":73.4},)"
    R"("rate_limits":{"five_hour":{"used_percentage":91,"resets_at":1767225600},)"
    R"("seven_day":{"used_percentage":12}},"agent":{"name":"reviewer"}})";

TEST_F(RenderCheck, EverySegmentExplained) {
  EXPECT_EQ(explain(kFull), kDoctorOk);
  const std::vector<std::string> expected = {
      "document: standard input",
      std::string("configuration: ") + kConfigPath + ": not found, the defaults apply",
      "line: [Opus] | okapi | feature/x | \xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96"
      "\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91 73% | 5h: 91% \xE2\x86\xBA "
      "2h5m | 7d: 12% | reviewer",
      "model: [Opus]  (from /model/display_name)",
      "dir: okapi  (the last name of \"C:\\work\\okapi\", from /workspace/current_dir)",
      "branch: feature/x  (from Git, for \"C:\\work\\okapi\")",
      "context: "
      "\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93"
      "\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91 73%  (from /context_window/used_percentage = 73.4)",
      "fiveHour: 5h: 91% \xE2\x86\xBA 2h5m  (from /rate_limits/five_hour/used_percentage = 91, "
      "/rate_limits/five_hour/resets_at = 1767225600)",
      "sevenDay: 7d: 12%  (from /rate_limits/seven_day/used_percentage = 12)",
      "agent: reviewer  (from /agent/name)",
  };
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(asked_, std::vector<std::string>{"C:\\work\\okapi"});
}

TEST_F(RenderCheck, TheLineIsTheHelpersBytesAtAColourConsole) {
  EXPECT_EQ(explain(R"({"model":{"display_name":"Opus"},"cwd":"C:\\w\\repo"})", true), kDoctorOk);
  EXPECT_EQ(lines()[2],
            "line: \x1b[36m[Opus]\x1b[0m" + kSep + "repo" + kSep + "\x1b[32mfeature/x\x1b[0m");
}

TEST_F(RenderCheck, MissingSegmentsSayWhy) {
  os_.add_file(kConfigPath,
               R"({"language":"ru","claudeStatus":{"lineFields":{"sevenDay":false}}})");
  answer_.reset();
  const std::string document =
      R"({"model":{"display_name":"\u200b\t"},"workspace":{"current_dir":""},"cwd":"C:\\w\\repo",)"
      R"("context_window":{"used_percentage":"42"},"rate_limits":{"seven_day":{"used_percentage":5}},)"
      R"("agent":[1]})";
  EXPECT_EQ(explain(document), kDoctorOk);
  const std::vector<std::string> expected = {
      "document: standard input",
      std::string("configuration: ") + kConfigPath + ": used",
      "line: repo",
      "model: not shown: /model/display_name: nothing is left once control and invisible "
      "characters are removed",
      "dir: repo  (the last name of \"C:\\w\\repo\", from /cwd)",
      "branch: not shown: no branch for \"C:\\w\\repo\"; okapi-status-doctor git \"C:\\w\\repo\" "
      "tells why",
      "context: not shown: /context_window/used_percentage is a string, not a number",
      "fiveHour: not shown: the document has no /rate_limits/five_hour/used_percentage",
      "sevenDay: not shown: switched off (claudeStatus.lineFields.sevenDay)",
      "agent: not shown: the document has no /agent/name",
  };
  EXPECT_EQ(lines(), expected);
  // Git was asked in the configured language, as the helper asks it.
  EXPECT_EQ(language_when_asked_, UiLanguage::Russian);
}

TEST_F(RenderCheck, NoUsableDirectoryAndNoGitQuestion) {
  const std::string document = R"({"workspace":{"current_dir":"a\u0001b"},"cwd":5})";
  EXPECT_EQ(explain(document), kDoctorOk);
  EXPECT_EQ(lines()[2], "line: (empty: the helper prints nothing)");
  EXPECT_EQ(lines()[4],
            "dir: not shown: no usable directory: /workspace/current_dir is not a usable directory "
            "(empty, with a control character, or longer than 8,192 characters); /cwd is a number, "
            "not a string");
  EXPECT_EQ(lines()[5], "branch: not shown: the document gives no working directory");
  EXPECT_TRUE(asked_.empty());

  EXPECT_EQ(explain(R"({"cwd":"C:\\"})"), kDoctorOk);
  EXPECT_EQ(lines()[4], "dir: C:  (the last name of \"C:\\\", from /cwd)");
  EXPECT_EQ(explain(R"({"cwd":"\\\\"})"), kDoctorOk);
  EXPECT_EQ(lines()[4], "dir: not shown: no name is left at the end of \"\\\\\"");
}

TEST_F(RenderCheck, ABuildWithoutGitSaysSo) {
  branch_ = nullptr;
  EXPECT_EQ(explain(R"({"cwd":"C:\\w"})"), kDoctorOk);
  EXPECT_EQ(lines()[5], "branch: not shown: this build does not ask Git");
}

TEST_F(RenderCheck, RefusedDocumentsSayWhy) {
  const struct {
    std::string document;
    std::vector<std::string> lines;
  } rows[] = {
      {"{\"model\":\n{\"display_name\":\"\xD0\xA2\xFF\"}}",
       {"refused: not valid UTF-8 at line 2, column 19 (byte 29)"}},
      {"{}\nx", {"refused: not one JSON document: trailing characters at line 2, column 1"}},
      {"\xEF\xBB\xBF{}",
       {"refused: not one JSON document: expected value at line 1, column 1",
        "It begins with a byte-order mark, which a status document may not have."}},
      {std::string(kMaxStatusInputBytes + 1, ' '), {"refused: larger than 1,048,576 bytes"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lines.front());
    EXPECT_EQ(explain(row.document), kDoctorRefused);
    std::vector<std::string> expected = {"document: standard input"};
    expected.insert(expected.end(), row.lines.begin(), row.lines.end());
    expected.push_back("The helper prints nothing for this document.");
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(asked_.empty());
  }
}

TEST_F(RenderCheck, DocumentFromAFile) {
  os_.add_file("C:\\docs\\status.json", R"({"agent":{"name":"Bob"}})");
  report_ = Report(false);
  EXPECT_EQ(explain_render(os_, OsString("C:\\docs\\status.json"), branch_, report_), kDoctorOk);
  EXPECT_EQ(lines()[0], "document: \"C:\\docs\\status.json\"");
  EXPECT_EQ(lines()[2], "line: Bob");

  report_ = Report(false);
  EXPECT_EQ(explain_render(os_, OsString("C:\\docs\\none.json"), branch_, report_), kDoctorRefused);
  EXPECT_TRUE(lines()[1].starts_with("refused: cannot be read: ")) << lines()[1];
  EXPECT_TRUE(lines()[1].ends_with("(os error 2)")) << lines()[1];
}

}  // namespace
}  // namespace okapi
