#include "git/git_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace okapi {
namespace {

TEST(BuildGitCommand, BranchQueryArgumentsProgramAndFlags) {
  Command command =
      build_git_command("C:\\Program Files\\Git\\cmd\\git.exe", "C:\\work\\repo", "C:\\Users\\me");
  command.arg("rev-parse").arg("--abbrev-ref").arg("HEAD");

  EXPECT_EQ(command.program, "C:\\Program Files\\Git\\cmd\\git.exe");
  const std::vector<OsString> expected{
      "--no-pager",           "-c",  "core.fsmonitor=false",    "-c",
      "core.quotePath=false", "-c",  "log.showSignature=false", "rev-parse",
      "--abbrev-ref",         "HEAD"};
  EXPECT_EQ(command.args, expected);
  EXPECT_EQ(command.working_dir, OsString("C:\\work\\repo"));
  EXPECT_EQ(command.creation_flags, 0x08000000u);
}

TEST(BuildGitCommand, ChildEnvironmentIsCleanedCaseInsensitively) {
  const Command command = build_git_command("C:\\Git\\cmd\\git.exe", "C:\\repo", "D:\\home");
  const Environment parent{
      {"PATH", "C:\\Windows"},        {"git_dir", "C:\\elsewhere"},
      {"Git_Work_Tree", "C:\\w"},     {"GIT_CONFIG_PARAMETERS", "'a=b'"},
      {"GIT_ASKPASS", "C:\\ask.exe"}, {"home", "C:\\Users\\me"},
      {"GIT_CONFIG_GLOBAL", "C:\\g"}, {"GIT_EXEC_PATH", "C:\\x"},
      {"git_terminal_prompt", "1"},   {"GIT_CONFIG_COUNT", "1"},
      {"GIT_CONFIG_KEY_0", "core.x"},
  };
  const Environment expected{
      {"PATH", "C:\\Windows"},      {"GIT_ASKPASS", ""},
      {"HOME", "D:\\home"},         {"GIT_CONFIG_GLOBAL", "C:\\g"},
      {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_CONFIG_KEY_0", "core.x"},
      {"GCM_INTERACTIVE", "never"}, {"GIT_LITERAL_PATHSPECS", "1"},
      {"GIT_OPTIONAL_LOCKS", "0"},  {"GIT_TRACE2", "0"},
      {"GIT_TRACE2_EVENT", "0"},    {"GIT_TRACE2_PERF", "0"},
  };
  EXPECT_EQ(apply_env_changes(parent, command.env_changes), expected);
}

TEST(BuildGitCommand, RemovesEveryRedirectingVariable) {
  const Command command = build_git_command("C:\\Git\\cmd\\git.exe", "C:\\repo", "D:\\home");
  Environment parent;
  for (std::string_view name : kGitEnvironmentRemovals) parent.emplace_back(std::string(name), "x");
  const Environment only_settings{{"GIT_TERMINAL_PROMPT", "0"}, {"GCM_INTERACTIVE", "never"},
                                  {"GIT_ASKPASS", ""},          {"GIT_LITERAL_PATHSPECS", "1"},
                                  {"GIT_OPTIONAL_LOCKS", "0"},  {"HOME", "D:\\home"},
                                  {"GIT_TRACE2", "0"},          {"GIT_TRACE2_EVENT", "0"},
                                  {"GIT_TRACE2_PERF", "0"}};
  EXPECT_EQ(apply_env_changes(parent, command.env_changes), only_settings);
}

// Each of these names a file or stream Git would open or write, or changes
// what Git does for tests; trace2 targets set in the system or global
// configuration are switched off by the variables that override them.
TEST(BuildGitCommand, RemovesRedirectionTraceAndTestVariablesAndSwitchesTrace2Off) {
  const Command command = build_git_command("C:\\Git\\cmd\\git.exe", "C:\\repo", "D:\\home");
  const Environment parent{
      {"GIT_REDIRECT_STDIN", "\\\\server\\share\\in"},
      {"git_redirect_stdout", "C:\\out"},
      {"Git_Redirect_StdErr", "2>&1"},
      {"GIT_REDIRECT_", "x"},
      {"GIT_TRACE", "C:\\trace.txt"},
      {"git_trace_packet", "1"},
      {"GIT_TRACE_PERFORMANCE", "\\\\server\\share\\perf"},
      {"GIT_TRACE2", "C:\\t2"},
      {"Git_Trace2_Event", "af_unix:C:\\sock"},
      {"GIT_TRACE2_PERF", "C:\\perf"},
      {"GIT_TRACE2_CONFIG_PARAMS", "core.*"},
      {"GIT_TEST_ASSUME_DIFFERENT_OWNER", "1"},
      {"git_test_fsync", "0"},
      {"GIT_GRAFT_FILE", "C:\\grafts"},
      {"Git_Ask_YesNo", "C:\\evil.exe"},
      {"git_textdomaindir", "\\\\server\\share\\locale"},
      {"PATH", "C:\\Windows"},
      {"GIT_TRAC", "kept: not a trace variable"},
      {"MY_GIT_TRACE", "kept"},
      {"GIT_TESTS", "kept"},
  };
  const Environment expected{
      {"PATH", "C:\\Windows"},      {"GIT_TRAC", "kept: not a trace variable"},
      {"MY_GIT_TRACE", "kept"},     {"GIT_TESTS", "kept"},
      {"GIT_TERMINAL_PROMPT", "0"}, {"GCM_INTERACTIVE", "never"},
      {"GIT_ASKPASS", ""},          {"GIT_LITERAL_PATHSPECS", "1"},
      {"GIT_OPTIONAL_LOCKS", "0"},  {"HOME", "D:\\home"},
      {"GIT_TRACE2", "0"},          {"GIT_TRACE2_EVENT", "0"},
      {"GIT_TRACE2_PERF", "0"},
  };
  EXPECT_EQ(apply_env_changes(parent, command.env_changes), expected);
}

}  // namespace
}  // namespace okapi
