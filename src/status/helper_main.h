#pragma once
// One run of the status helper: read the status document, print the line,
// publish the pane status. Every failure after start-up is swallowed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/ui_language.h"
#include "config/claude_line_fields.h"
#include "git/gate_cache.h"
#include "os/os.h"
#include "process/runner.h"
#include "status/status_document.h"
#include "status/status_input.h"

namespace okapi {

inline constexpr int kExitOk = 0;
inline constexpr int kExitStartupFailure = 1;

// What the helper takes from the terminal configuration.
struct HelperSettings {
  UiLanguage language = UiLanguage::English;
  ClaudeLineFields line_fields;
};

// The steps that reach beyond the status document. Each must not fail: it
// yields its "found nothing" result instead. An empty function means exactly that.
struct HelperSteps {
  std::function<HelperSettings(Os&)> load_settings;
  // Raw branch of the working directory.
  std::function<std::optional<std::string>(Os&, const std::string& cwd)> query_branch;
  std::function<void(Os&, const StatusInput&, const std::optional<std::string>& branch,
                     std::uint64_t now_ms)>
      write_pane_status;
};

// The steps of the shipped program: Git runs through `runner`, and the gate
// remembers its answers in `cache`. Both must outlive the steps.
[[nodiscard]] HelperSteps helper_steps(ProcessRunner& runner, GateCache& cache);

// helper_steps with the sandboxed runner and the process's one gate cache.
[[nodiscard]] HelperSteps default_helper_steps();

// Returns the exit code. Arguments play no part.
int run_status_helper(Os& os, const HelperSteps& steps);

}  // namespace okapi
