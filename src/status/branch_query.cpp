#include "status/branch_query.h"

#include "common/text.h"
#include "git/git_command.h"
#include "git/open_git_access.h"

namespace okapi {

std::optional<std::string> query_git_branch(Os& os, ProcessRunner& runner, GateCache& cache,
                                            std::string_view cwd) {
  auto first = open_git_access(os, runner, cache, cwd);
  if (!first || !(*first)->repository) return std::nullopt;
  // Normally answered from the cache, after a re-check right before Git starts.
  auto access = open_git_access(os, runner, cache, cwd);
  // The repository may have vanished between the two calls.
  if (!access || !(*access)->repository) return std::nullopt;

  ProcessSpec git_run;
  git_run.command =
      build_git_command((*access)->git_executable, (*access)->directory, (*access)->home_directory);
  git_run.command.arg("rev-parse").arg("--abbrev-ref").arg("HEAD");
  git_run.label = "git rev-parse";
  git_run.time_limit = kBranchQueryTimeLimit;
  auto outcome = runner.run(git_run);
  if (!outcome || !outcome->succeeded) return std::nullopt;

  const std::string text = utf8_lossy(outcome->stdout_bytes);
  const std::string_view branch = trim_unicode_whitespace(text);
  if (branch.empty()) return std::nullopt;
  return std::string(branch);
}

}  // namespace okapi
