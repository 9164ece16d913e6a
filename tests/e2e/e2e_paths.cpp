#include "e2e_paths.h"

#include <string>

#include "os/win32/windows_api.h"

namespace okapi::e2e {

std::filesystem::path build_root() {
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  return std::filesystem::path(buffer).parent_path().parent_path();
}

std::filesystem::path status_exe() {
  return build_root() / L"okapi-status.exe";
}

std::filesystem::path doctor_exe() {
  return build_root() / L"okapi-status-doctor.exe";
}

std::filesystem::path helper_exe(std::wstring_view name) {
  return build_root() / L"helpers" / (std::wstring(name) + L".exe");
}

}  // namespace okapi::e2e
