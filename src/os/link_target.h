#pragma once
// Link targets as the file system stores them, decoded from the data of a
// reparse point (FSCTL_GET_REPARSE_POINT). Host-independent so that it is
// tested everywhere; Win32Os feeds it the system's buffer.
//
//   "\??\C:\target"         => "C:\target"
//   "\??\UNC\srv\share"     => "\\?\UNC\srv\share"
//   "..\b" (relative link)  => "..\b"

#include <cstddef>
#include <span>
#include <string_view>

#include "os/os.h"

namespace okapi {

inline constexpr std::string_view kNotALinkMessage = "not a symbolic link or junction";
inline constexpr std::string_view kBadReparseDataMessage = "invalid reparse point data";

// The form in which read_link reports a stored target (WTF-8 in and out).
[[nodiscard]] OsString reported_link_target(std::string_view stored);

// The target of a symbolic link or junction from raw reparse data (little-endian
// REPARSE_DATA_BUFFER); any other tag or malformed data is an error.
[[nodiscard]] OsResult<OsString> link_target_from_reparse_data(std::span<const std::byte> data);

}  // namespace okapi
