#include <optional>

#include "common/win_path.h"
#include "git/git_locations.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

std::optional<OsString> chosen_home(Os& os) {
  if (auto home = os.get_env("HOME"); home && !home->empty()) return home;
  auto drive = os.get_env("HOMEDRIVE");
  auto path = os.get_env("HOMEPATH");
  if (drive && path && !path->empty()) return WinPath(*drive).join(WinPath(*path)).text();
  return os.get_env("USERPROFILE");
}

}  // namespace

GitResult<OsString> find_home_directory(Os& os) {
  const auto home = chosen_home(os);
  if (!home) return refuse(ACCESS_BLOCKED);
  LinkCache throw_away(kThrowAwayLinkCacheBudget);
  return resolve_path(os, *home, throw_away);
}

}  // namespace okapi
