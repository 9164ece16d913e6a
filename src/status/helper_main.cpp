#include "status/helper_main.h"

#include <span>

#include "status/branch_query.h"
#include "status/config_lookup.h"
#include "status/pane_status.h"
#include "status/render.h"

namespace okapi {
namespace {

constexpr std::string_view kStartupFailure = "OKAPI status helper: cannot secure DLL search: ";

}  // namespace

int run_status_helper(Os& os, const HelperSteps& steps) {
  // Before anything can load a library from the current or a PATH directory.
  if (auto secured = os.secure_library_search(); !secured) {
    os.write_stderr(std::string(kStartupFailure) + secured.error().text() + "\n");
    return kExitStartupFailure;
  }

  const auto bytes = read_status_stdin(os);
  if (!bytes) return kExitOk;
  const auto input = parse_status_document(*bytes);
  if (!input) return kExitOk;

  const HelperSettings settings = steps.load_settings ? steps.load_settings(os) : HelperSettings{};
  // The Git gate and the runner compose their messages in this language.
  set_ui_language(settings.language);

  std::optional<std::string> branch;
  if (settings.line_fields.branch && input->cwd && steps.query_branch) {
    branch = steps.query_branch(os, *input->cwd);
  }

  const std::uint64_t now_ms = os.system_time_ms();
  const std::string line =
      render_status_line(*input, settings.line_fields, branch, now_ms, settings.language);
  // The agent may have stopped listening; the pane file is still worth writing.
  (void)os.write_stdout(std::as_bytes(std::span(line)));

  if (steps.write_pane_status) steps.write_pane_status(os, *input, branch, now_ms);
  return kExitOk;
}

HelperSteps helper_steps(ProcessRunner& runner, GateCache& cache) {
  HelperSteps steps;
  steps.load_settings = [](Os& os) {
    const Config config = load_terminal_config(os);
    return HelperSettings{config.language, config.claude_status.line_fields};
  };
  steps.write_pane_status = [](Os& os, const StatusInput& input,
                               const std::optional<std::string>& branch, std::uint64_t now_ms) {
    // A pane file that cannot be written only leaves the badge as it was.
    (void)write_pane_status(os, input, branch, now_ms);
  };
  steps.query_branch = [&runner, &cache](Os& os, const std::string& cwd) {
    return query_git_branch(os, runner, cache, cwd);
  };
  return steps;
}

HelperSteps default_helper_steps() {
  static SandboxedRunner runner;
  // The gate's answers live as long as the process.
  static GateCache cache;
  return helper_steps(runner, cache);
}

}  // namespace okapi
