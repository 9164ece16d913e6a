#pragma once
// Which repository Git uses for a directory: three absolute paths.
//
//   work tree C:\w\repo, .git a directory   => { C:\w\repo, C:\w\repo\.git, C:\w\repo\.git }
//   linked work tree C:\w\feature           => { C:\w\feature, C:\w\main\.git\worktrees\feature,
//                                                C:\w\main\.git }
//   bare repository C:\bare.git             => { C:\bare.git, C:\bare.git, C:\bare.git }

#include "os/os.h"

namespace okapi {

struct RepoLayout {
  OsString work_tree;   // where discovery found the repository; the Git directory when bare
  OsString git_dir;     // HEAD, index, config.worktree and the per-work-tree references
  OsString common_dir;  // config, hooks, objects and the shared references

  friend bool operator==(const RepoLayout&, const RepoLayout&) = default;
};

}  // namespace okapi
