#pragma once
// The Git branch of the agent's working directory, asked of Git only when the
// gate allows it, and never an error: every failure is no branch.
//
//   Git prints "main\r\n"          => "main"
//   Git prints nothing, or fails   => no branch
//   the directory is in no repository, or the gate refuses => no branch, no Git started

#include <optional>
#include <string>
#include <string_view>

#include "git/gate_cache.h"
#include "os/os.h"
#include "process/runner.h"

namespace okapi {

inline constexpr std::chrono::milliseconds kBranchQueryTimeLimit{800};

[[nodiscard]] std::optional<std::string> query_git_branch(Os& os, ProcessRunner& runner,
                                                          GateCache& cache, std::string_view cwd);

}  // namespace okapi
