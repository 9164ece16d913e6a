// okapi-status-doctor.exe as a person at a console uses it (its output read
// through a pipe, so in plain text): each command on a good and a broken input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_paths.h"
#include "launcher.h"
#include "os/win32/wide_string.h"
#include "scratch_dir.h"

namespace okapi::e2e {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  return win32::from_wide(path.wstring());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

class Doctor : public ::testing::Test {
 protected:
  Outcome doctor(std::vector<std::wstring> arguments, std::string input = {}) {
    Launch l;
    l.program = doctor_exe();
    l.arguments = std::move(arguments);
    l.input = std::move(input);
    l.environment = clean_environment(appdata());
    l.environment[L"NO_COLOR"] = std::nullopt;
    return run(l);
  }
  fs::path appdata() const { return scratch_.path() / L"AppData"; }
  fs::path config_file() const { return appdata() / L"okapi" / L"config.json"; }

  ScratchDir scratch_;
};

TEST_F(Doctor, HelpVersionAndWrongUsage) {
  const Outcome help = doctor({L"--help"});
  EXPECT_EQ(help.exit_code, 0u);
  EXPECT_NE(help.out.find("okapi-status-doctor config [PATH]"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  const Outcome version = doctor({L"--version"});
  EXPECT_EQ(version.exit_code, 0u);
  EXPECT_TRUE(version.out.starts_with("okapi-status-doctor ")) << version.out;

  for (const std::vector<std::wstring>& args :
       {std::vector<std::wstring>{}, {L"doctor"}, {L"config", L"a", L"b"}}) {
    const Outcome wrong = doctor(args);
    EXPECT_EQ(wrong.exit_code, 2u);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(wrong.err.ends_with("Try \"okapi-status-doctor --help\".\n")) << wrong.err;
  }
}

TEST_F(Doctor, ConfigThatTheHelperUses) {
  write_file(
      config_file(),
      "{\n  \"language\": \"ru\",\n  \"claudeStatus\": {\"lineFields\": {\"branch\": false}}\n}\n");
  const Outcome outcome = doctor({L"config"});
  EXPECT_EQ(outcome.exit_code, 0u);
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_GE(lines.size(), 6u) << outcome.out;
  EXPECT_EQ(lines[0], "configuration: " + utf8(config_file()));
  EXPECT_EQ(lines[1], "ok");
  EXPECT_EQ(lines[2], "language: Russian");
  EXPECT_EQ(lines[6], "  branch    off");
  // Plain text: the output goes to a pipe, not to a console.
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
}

TEST_F(Doctor, ConfigWithATypoAtAKnownLine) {
  // "languag" is unknown and skipped; the missing comma after it is the error, at line 3.
  write_file(config_file(), "{\n  \"languag\": \"ru\"\n  \"claudeStatus\": {}\n}\n");
  const Outcome outcome = doctor({L"config"});
  EXPECT_EQ(outcome.exit_code, 1u);
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_GE(lines.size(), 4u) << outcome.out;
  EXPECT_EQ(lines[1], "error: line 3, column 3: expected `,` or `}`");
  EXPECT_EQ(lines[2], "  3 |   \"claudeStatus\": {}");
  EXPECT_EQ(lines[3], "The helper ignores the whole file and uses the defaults:");
}

TEST_F(Doctor, ConfigAtAPathGivenInCyrillic) {
  const fs::path file = scratch_.path() / L"\u0422\u0451\u043c\u043d\u0430\u044f" / L"config.json";
  write_file(file, "{\"language\": \"en\"}");
  const Outcome outcome = doctor({L"config", file.wstring()});
  EXPECT_EQ(outcome.exit_code, 0u);
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_GE(lines.size(), 2u) << outcome.out;
  EXPECT_EQ(lines[0], "configuration: " + utf8(file));
  EXPECT_EQ(lines[1], "ok");
}

const std::string kDocument =
    R"({"model":{"display_name":"Opus"},"workspace":{"current_dir":"C:\\work\\repo"},)"
    R"("context_window":{"used_percentage":42},"agent":[]})";

TEST_F(Doctor, RenderExplainsEachSegment) {
  write_file(config_file(), R"({"claudeStatus":{"lineFields":{"branch":false}}})");
  const Outcome outcome = doctor({L"render"}, kDocument);
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_EQ(outcome.err, "");
  const std::vector<std::string> lines = lines_of(outcome.out);
  ASSERT_EQ(lines.size(), 10u) << outcome.out;
  EXPECT_EQ(lines[0], "document: standard input");
  EXPECT_EQ(lines[1], "configuration: " + utf8(config_file()) + ": used");
  EXPECT_EQ(lines[2],
            "line: [Opus] | repo | \xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x91"
            "\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91\xE2\x96\x91 42%");
  EXPECT_EQ(lines[3], "model: [Opus]  (from /model/display_name)");
  EXPECT_EQ(lines[5], "branch: not shown: switched off (claudeStatus.lineFields.branch)");
  EXPECT_EQ(lines[9], "agent: not shown: the document has no /agent/name");
}

TEST_F(Doctor, RenderOfARefusedDocument) {
  const Outcome outcome = doctor({L"render"}, "{\"model\":{\"display_name\":\"Opus\"}}\nx");
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_EQ(outcome.out,
            "document: standard input\n"
            "refused: not one JSON document: trailing characters at line 2, column 1\n"
            "The helper prints nothing for this document.\n");
}

TEST_F(Doctor, RenderOfAFile) {
  const fs::path file = scratch_.path() / L"status.json";
  write_file(file, kDocument);
  const Outcome outcome = doctor({L"render", file.wstring()});
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_TRUE(outcome.out.starts_with("document: \"" + utf8(file) + "\"\n")) << outcome.out;

  const Outcome missing = doctor({L"render", (scratch_.path() / L"none.json").wstring()});
  EXPECT_EQ(missing.exit_code, 1u);
  EXPECT_NE(missing.out.find("\nrefused: cannot be read: "), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace okapi::e2e
