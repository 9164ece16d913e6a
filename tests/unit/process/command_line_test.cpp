// Quoting of the child's command line, checked against the exact text and
// against the splitting rules Windows programs use to get their arguments back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/command.h"

namespace okapi {
namespace {

// The C runtime's splitting of everything after the program name: white space
// separates; 2n backslashes before a quote give n and toggle quoting, 2n+1
// give n and a literal quote; other backslashes are literal.
std::vector<std::string> split_arguments(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

// The program name: up to the closing quote when quoted, without escapes.
std::string_view after_program(std::string_view line) {
  EXPECT_EQ(line.front(), '"');
  return line.substr(line.find('"', 1) + 1);
}

struct QuotingCase {
  std::string arg;
  std::string quoted;
};

TEST(BuildCommandLine, QuotesEachArgumentSoItSplitsBackUnchanged) {
  const QuotingCase cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"with space", "\"with space\""},
      {"tab\there", "\"tab\there\""},
      {"new\nline", "\"new\nline\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"a\\b", "a\\b"},              // backslashes not before a quote stay single
      {"trailing\\", "trailing\\"},  // unquoted: nothing closes after it
      {"trailing space\\", "\"trailing space\\\\\""},
      {"two\\\\ x", "\"two\\\\ x\""},
      {"x\\\\ \\", "\"x\\\\ \\\\\""},
      {"back\\\"quote", "\"back\\\\\\\"quote\""},
      {"\\\\server\\share\\", "\\\\server\\share\\"},
      {"core.quotePath=false", "core.quotePath=false"},
  };
  for (const QuotingCase& c : cases) {
    SCOPED_TRACE(c.arg);
    Command command;
    command.program = "C:\\Program Files\\Git\\cmd\\git.exe";
    command.args = {c.arg};
    const std::string line = build_command_line(command);
    EXPECT_EQ(line, "\"C:\\Program Files\\Git\\cmd\\git.exe\" " + c.quoted);
    EXPECT_EQ(split_arguments(after_program(line)), command.args);
  }
}

TEST(BuildCommandLine, ManyArgumentsKeepTheirBoundaries) {
  Command command;
  command.program = "C:\\git.exe";
  command.args = {"--no-pager", "-c", "a b\\", "", "\"x\"", "\\\\"};
  const std::string line = build_command_line(command);
  EXPECT_EQ(split_arguments(after_program(line)), command.args);
}

TEST(BuildCommandLine, ProgramAloneIsQuoted) {
  Command command;
  command.program = "C:\\dir\\git.exe";
  EXPECT_EQ(build_command_line(command), "\"C:\\dir\\git.exe\"");
}

TEST(CommandDefect, RefusesWhatCannotReachTheChildExactly) {
  const auto with = [](auto change) {
    Command command;
    command.program = "C:\\git.exe";
    change(command);
    return command_defect(command);
  };
  EXPECT_EQ(with([](Command&) {}), std::nullopt);
  EXPECT_EQ(with([](Command& c) { c.set_env("GIT_ASKPASS", ""); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.program.clear(); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.program = "C:\\\"git\".exe"; }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.program += std::string(1, '\0'); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.arg(std::string("a\0b", 3)); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.working_dir = std::string("C:\\a\0b", 6); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.set_env("A=B", "x"); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.set_env("", "x"); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.remove_env("=C:"); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.set_env("A", std::string("x\0y", 3)); }), std::nullopt);
  EXPECT_EQ(with([](Command& c) { c.remove_env_prefix("GIT_TRACE"); }), std::nullopt);
  EXPECT_NE(with([](Command& c) { c.remove_env_prefix(""); }), std::nullopt);  // every variable
  EXPECT_NE(with([](Command& c) {
              c.env_changes.push_back({"GIT_", "1", EnvMatch::Prefix});
            }),
            std::nullopt);
}

}  // namespace
}  // namespace okapi
