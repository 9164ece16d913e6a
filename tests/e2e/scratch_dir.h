#pragma once
// A fresh folder per test case under the system's temporary folder, removed afterwards.

#include <filesystem>
#include <optional>
#include <string>

namespace okapi::e2e {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace okapi::e2e
