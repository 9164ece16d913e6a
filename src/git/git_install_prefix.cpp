#include <array>
#include <string>

#include "common/text.h"
#include "common/win_path.h"
#include "git/git_locations.h"

namespace okapi {
namespace {

constexpr int kMaxStrippedComponents = 2;

bool is_install_subdirectory(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = ascii_lower(c);
  static constexpr std::array<std::string_view, 4> kNames{"cmd", "bin", "mingw64", "mingw32"};
  for (std::string_view known : kNames) {
    if (lowered == known) return true;
  }
  return false;
}

}  // namespace

GitResult<OsString> git_install_prefix(std::string_view git_executable) {
  auto directory = WinPath(git_executable).parent();
  if (!directory) return refuse(ACCESS_BLOCKED);
  for (int i = 0; i < kMaxStrippedComponents; ++i) {
    const auto name = directory->file_name();
    if (!name || !is_valid_utf8(*name) || !is_install_subdirectory(*name)) break;
    directory = directory->parent();
    if (!directory) return refuse(ACCESS_BLOCKED);
  }
  return directory->text();
}

}  // namespace okapi
