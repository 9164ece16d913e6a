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

  ProcessSpec spec;
  spec.command =
      build_git_command((*access)->git_executable, (*access)->directory, (*access)->home_directory);
  spec.command.arg("rev-parse").arg("--abbrev-ref").arg("HEAD");
  spec.label = "git rev-parse";
  spec.time_limit = kBranchQueryTimeLimit;
  auto outcome = runner.run(spec);
  if (!outcome || !outcome->succeeded) return std::nullopt;

  const std::string text = utf8_lossy(outcome->stdout_bytes);
  const std::string_view branch = trim_unicode_whitespace(text);
  if (branch.empty()) return std::nullopt;
  return std::string(branch);
}

}  // namespace okapi
