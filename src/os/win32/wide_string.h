#pragma once
// WTF-8 <-> wide strings, only ever at the Win32 boundary.

#include <string>
#include <string_view>

namespace okapi::win32 {

[[nodiscard]] std::wstring to_wide(std::string_view wtf8);
[[nodiscard]] std::string from_wide(std::wstring_view wide);

// A NUL inside a path or name would silently cut it short at the C API.
[[nodiscard]] inline bool has_interior_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

}  // namespace okapi::win32
