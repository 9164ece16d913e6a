#pragma once
// Raw standard-stream writes for the runner's helper children (no C runtime
// text mode, no buffering), and numeric arguments.

#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

#include "os/win32/windows_api.h"

namespace okapi::child {

inline bool write_all(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

inline bool write_out(std::string_view bytes) {
  return write_all(STD_OUTPUT_HANDLE, bytes);
}
inline bool write_err(std::string_view bytes) {
  return write_all(STD_ERROR_HANDLE, bytes);
}

inline std::uint64_t number_arg(int argc, wchar_t** argv, int index, std::uint64_t fallback) {
  return index < argc ? std::wcstoull(argv[index], nullptr, 10) : fallback;
}

}  // namespace okapi::child
