#pragma once
// The one way the program reads a whole file or stream for its own decisions:
// never more than `limit` bytes, never a directory or a final reparse point
// (symbolic link, junction, cloud file...) as if it were a file, and riding out
// a short hold on the file by another process.
//
//   read_file_bounded(os, "C:\\cfg.json", 4)  // file "abcd"  => "abcd"
//                                             // file "abcde" => "file exceeds size limit"
//                                             // a directory  => "not a regular file"
//                                             // a final link => "not a regular file"
//
// read_stream_bounded is the loop underneath, for any source that reads into a
// buffer (an open file, standard input).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "os/os.h"

namespace okapi {

inline constexpr std::string_view kNotARegularFile = "not a regular file";
inline constexpr std::string_view kFileExceedsSizeLimit = "file exceeds size limit";

// Reads up to buffer.size() bytes; 0 means the end.
using ReadSome = std::function<OsResult<std::size_t>(std::span<std::byte>)>;

// Reads until the end or one byte past `limit`; more than `limit` bytes is
// "file exceeds size limit". `size_hint` only sizes the first allocation.
[[nodiscard]] OsResult<std::string> read_stream_bounded(const ReadSome& read, std::uint64_t limit,
                                                        std::uint64_t size_hint = 0);

[[nodiscard]] OsResult<std::string> read_file_bounded(Os& os, const OsString& path,
                                                      std::uint64_t limit);

}  // namespace okapi
