#include "git/gate_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "git/git_access.h"

namespace okapi {
namespace {

GateCache::Entry entry_for(const std::string& executable) {
  auto access = std::make_shared<GitAccess>();
  access->git_executable = executable;
  return {EnvSnapshot{}, access};
}

TEST(GateCacheTest, DirectoriesCompareAsPaths) {
  GateCache cache;
  cache.store("C:\\work\\repo", entry_for("first"));
  const auto found = cache.find("c:/work//repo\\");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->access->git_executable, "first");
  EXPECT_FALSE(cache.find("C:\\work\\Repo").has_value());

  cache.store("C:/work/repo", entry_for("second"));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find("C:\\work\\repo")->access->git_executable, "second");
}

TEST(GateCacheTest, The129thDirectoryEmptiesTheCacheFirst) {
  GateCache cache;
  for (int i = 0; i < 128; ++i) cache.store("C:\\d" + std::to_string(i), entry_for("x"));
  EXPECT_EQ(cache.size(), 128u);
  // Replacing a directory it holds does not count as a new one.
  cache.store("C:\\d7", entry_for("newer"));
  EXPECT_EQ(cache.size(), 128u);
  EXPECT_EQ(cache.find("C:\\d7")->access->git_executable, "newer");

  cache.store("C:\\d128", entry_for("new"));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_FALSE(cache.find("C:\\d0").has_value());
  EXPECT_EQ(cache.find("C:\\d128")->access->git_executable, "new");
}

}  // namespace
}  // namespace okapi
