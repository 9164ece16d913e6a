#include "support/fake_runner.h"

#include <gtest/gtest.h>

namespace okapi {
namespace {

TEST(FakeRunner, AnswersInScriptOrderAndRecordsEverySpec) {
  testing_support::FakeRunner runner;
  runner.will_succeed("main\n")
      .will_fail_with_exit("fatal: bad\n")
      .will_error("git rev-parse did not respond within 0 s");
  ProcessRunner& as_runner = runner;
  ProcessSpec request;
  request.label = "git rev-parse";
  request.command.program = "C:\\Git\\cmd\\git.exe";

  request.command.args = {"first"};
  const auto first = as_runner.run(request);
  request.command.args = {"second"};
  const auto second = as_runner.run(request);
  const auto third = as_runner.run(request);
  const auto unscripted = as_runner.run(request);

  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->stdout_bytes, "main\n");
  EXPECT_TRUE(first->succeeded);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->succeeded);
  EXPECT_EQ(second->stderr_bytes, "fatal: bad\n");
  EXPECT_EQ(third, std::unexpected(std::string("git rev-parse did not respond within 0 s")));
  EXPECT_EQ(unscripted,
            std::unexpected(std::string("git rev-parse: unexpected call to the fake runner")));
  ASSERT_EQ(runner.calls().size(), 4u);
  EXPECT_EQ(runner.calls()[0].command.args, std::vector<OsString>{"first"});
  EXPECT_EQ(runner.calls()[1].command.args, std::vector<OsString>{"second"});
  EXPECT_EQ(runner.remaining(), 0u);
}

}  // namespace
}  // namespace okapi
