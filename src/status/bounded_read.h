#pragma once
// The one way the program reads a whole file for its own decisions: never more
// than `limit` bytes, never a directory, symbolic link or junction as if it were
// a file, and riding out a short hold on the file by another process.
//
//   read_file_bounded(os, "C:\\cfg.json", 4)  // file "abcd"  => "abcd"
//                                             // file "abcde" => "file exceeds size limit"
//                                             // a directory  => "not a regular file"

#include <cstdint>
#include <string>

#include "os/os.h"

namespace okapi {

inline constexpr std::string_view kNotARegularFile = "not a regular file";
inline constexpr std::string_view kFileExceedsSizeLimit = "file exceeds size limit";

[[nodiscard]] OsResult<std::string> read_file_bounded(Os& os, const OsString& path,
                                                      std::uint64_t limit);

}  // namespace okapi
