#pragma once
// Where the programs under test are, relative to this test program:
// okapi-status.exe and okapi-status-doctor.exe in the build root, tests in
// <build>/tests, helpers in <build>/helpers.

#include <filesystem>
#include <string_view>

namespace okapi::e2e {

[[nodiscard]] std::filesystem::path build_root();
[[nodiscard]] std::filesystem::path status_exe();
[[nodiscard]] std::filesystem::path doctor_exe();
[[nodiscard]] std::filesystem::path helper_exe(std::wstring_view name);

}  // namespace okapi::e2e
