#include "git/substituted_drive.h"

#include <set>
#include <string_view>

#include "common/win_path.h"

namespace okapi {
namespace {

// "\Device\<name>" and nothing below it: a whole volume or device.
bool is_whole_device(std::string_view target) {
  constexpr std::string_view kDevice = "\\Device\\";
  if (!target.starts_with(kDevice)) return false;
  const std::string_view name = target.substr(kDevice.size());
  return !name.empty() && name.find('\\') == std::string_view::npos;
}

}  // namespace

GitResult<void> refuse_substituted_drives(Os& os, std::span<const OsString> paths) {
  std::set<char> letters;
  for (const OsString& path : paths) {
    const WinPath as_path(path);
    const auto prefix = as_path.prefix();
    if (!prefix || !prefix->is_disk() || prefix->first.size() != 1) continue;
    const char letter = prefix->first[0];
    letters.insert(letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter);
  }
  for (char letter : letters) {
    auto target = os.dos_device_target(letter);
    if (!target) {
      if (target.error().is_not_found()) continue;
      return refuse(ACCESS_BLOCKED);
    }
    if (!is_whole_device(*target)) return refuse(ACCESS_BLOCKED);
  }
  return {};
}

}  // namespace okapi
