#pragma once
// The local repository that a remote URL names, if any.
//
//   "C:\repos\lib", "../lib"                          => that path, expanded
//   "file:///C:/repos/lib", "file://LocalHost/C:/repos/lib", "file://C:/repos/lib"
//                                                     => "C:/repos/lib"
//   "ssh://host/x", "https://host/x", "user@host:path", "" => absent
//   "file://server/share/x"                           => NETWORK_REFUSAL
//   "file:///C:/a%2", "file://host-without-path"      => ACCESS_BLOCKED

#include <optional>
#include <string_view>

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<std::optional<OsString>> local_remote_path(Os& os, std::string_view value,
                                                                   std::string_view work_tree);

}  // namespace okapi
