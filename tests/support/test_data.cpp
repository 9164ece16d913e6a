#include "support/test_data.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace okapi::testing_support {

std::optional<std::string> shared_testdata_dir() {
  std::string dir = std::string(OKAPI_SHARED_DIR) + "/testdata";
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !(st.st_mode & S_IFDIR)) return std::nullopt;
  return dir;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace okapi::testing_support
