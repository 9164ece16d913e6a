#pragma once
// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards, and small Win32 file helpers for fixtures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/os.h"

namespace okapi::testing_support {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  // The folder as an absolute path (WTF-8), without a trailing separator.
  [[nodiscard]] const OsString& path() const { return path_; }
  // path() + "\" + relative.
  [[nodiscard]] OsString operator/(std::string_view relative) const;

 private:
  OsString path_;
};

// Fixtures written and inspected with plain Win32 calls, independent of Win32Os.
bool write_test_file(const OsString& path, std::string_view content);
std::optional<std::string> read_test_file(const OsString& path);
bool test_path_exists(const OsString& path);
std::uint32_t test_attributes(const OsString& path);  // INVALID_FILE_ATTRIBUTES when missing

// A helper program built beside the tests, found from this program's own location.
OsString helper_program(std::string_view name);

}  // namespace okapi::testing_support
