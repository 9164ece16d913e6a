// Placeholder until the fingerprint lands: records nothing.
#include "git/hooks_fingerprint.h"

namespace okapi {

GitResult<void> record_hook_snapshots(Os&, ScanState&, const RepoLayout&) {
  return {};
}

GitResult<std::string> fingerprint_hooks(Os&, std::string_view, HookBudget&) {
  return std::string();
}

}  // namespace okapi
