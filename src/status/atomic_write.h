#pragma once
// Replaces a file so that readers see either the old content or the whole new
// content: the bytes go to a temporary file beside the target, which is then
// renamed over it. A symbolic link or junction at the path is followed one
// level, so the link stays a link and its target is replaced.
//
//   write_file_atomically(os, "C:\\s\\7.json", "{}")
//     writes "C:\\s\\7.json.<pid>.<n>.tmp", flushes it, renames it to "C:\\s\\7.json"

#include <string_view>

#include "os/os.h"

namespace okapi {

inline constexpr std::string_view kPathHasNoFileName = "path has no file name";
inline constexpr std::string_view kFailedToWriteWholeBuffer = "failed to write whole buffer";

[[nodiscard]] OsResult<void> write_file_atomically(Os& os, const OsString& path,
                                                   std::string_view bytes);

}  // namespace okapi
