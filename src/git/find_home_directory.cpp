#include "common/win_path.h"
#include "git/git_locations.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

// Git for Windows keeps a set HOME as it is, empty or relative (which it reads
// against its own working directory); Git is told the home chosen here, but the
// user's HOME must then mean the same to both of us.
GitResult<OsString> chosen_home(Os& os) {
  if (auto home = os.get_env("HOME")) {
    if (!WinPath(*home).is_absolute()) return refuse(ACCESS_BLOCKED);
    return std::move(*home);
  }
  auto drive = os.get_env("HOMEDRIVE");
  auto path = os.get_env("HOMEPATH");
  if (drive && path && !path->empty()) return WinPath(*drive).join(WinPath(*path)).text();
  if (auto profile = os.get_env("USERPROFILE")) return std::move(*profile);
  return refuse(ACCESS_BLOCKED);
}

}  // namespace

GitResult<OsString> find_home_directory(Os& os) {
  const auto home = chosen_home(os);
  if (!home) return home;
  LinkCache throw_away(kThrowAwayLinkCacheBudget);
  return resolve_path(os, *home, throw_away);
}

}  // namespace okapi
