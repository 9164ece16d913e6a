#pragma once
// The doctor's view of one status document: the line the helper would print
// for it, each segment explained, or why the document is refused.

#include <functional>
#include <optional>
#include <string>

#include "doctor/report.h"
#include "os/os.h"

namespace okapi {

// The helper's own branch step: the raw branch Git reports for a working
// directory, through the gate; nullopt for no branch. An empty function means
// that this build does not ask Git.
using BranchStep = std::function<std::optional<std::string>(Os&, const std::string& cwd)>;

// `render [FILE]`: the document from FILE, or from standard input when FILE is
// absent or "-". Returns the exit code: a refused document is a refusal.
int explain_render(Os& os, const std::optional<OsString>& file, const BranchStep& query_branch,
                   Report& report);

}  // namespace okapi
