#pragma once
// Metadata of a path read so that no component of it, from the drive or share
// root down, is a reparse point of any kind or a cloud placeholder: what the
// hooks fingerprint reads its directories and files through.
//
//   "C:\repo\.git\hooks", every component plain  => metadata of hooks
//   "C:\repo\.git\hooks", hooks or .git missing  => nullopt (missing)
//   "C:\j\hooks", C:\j a junction to C:\x        => ACCESS_BLOCKED
//   "C:\repo\hooks", a link to \\srv\sh on the way => NETWORK_REFUSAL (resolution's refusal)
//   "C:\repo\x\..\hooks"                         => as "C:\repo\hooks" (x is never examined)
//   "C:hooks", "\hooks", "hooks"                 => ACCESS_BLOCKED (not absolute)
//
// The first component examined is the root ("C:\"), never the bare drive
// prefix: "C:" alone names that drive's current directory.

#include <optional>
#include <string_view>

#include "git/git_access_error.h"
#include "os/os.h"

namespace okapi {

[[nodiscard]] GitResult<std::optional<FileMetadata>> link_free_metadata(Os& os,
                                                                        std::string_view path);

// The object at `path` itself, without following it: nullopt when it does not
// exist; ACCESS_BLOCKED when it is a reparse point, a cloud placeholder or
// cannot be read. For a path whose parent has just passed link_free_metadata.
[[nodiscard]] GitResult<std::optional<FileMetadata>> examine_link_free(Os& os,
                                                                       const OsString& path);

}  // namespace okapi
