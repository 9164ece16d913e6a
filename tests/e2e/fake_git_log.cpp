#include "fake_git_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/json_value.h"
#include "e2e_paths.h"

namespace okapi::e2e {
namespace {

namespace fs = std::filesystem;

std::uint32_t number(const JsonValue* value) {
  const auto* n = value ? value->as_number() : nullptr;
  return n ? static_cast<std::uint32_t>(n->u) : 0;
}

std::string text(const JsonValue* value) {
  const auto* s = value ? value->as_string() : nullptr;
  return s ? *s : std::string();
}

std::vector<std::string> texts(const JsonValue* value) {
  std::vector<std::string> out;
  if (const auto* array = value ? value->as_array() : nullptr) {
    for (const auto& item : *array) out.push_back(text(&item));
  }
  return out;
}

}  // namespace

fs::path install_fake_git(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path target = folder / L"git.exe";
  fs::copy_file(helper_exe(L"fake_git"), target, fs::copy_options::overwrite_existing);
  return target;
}

std::vector<GitCall> read_git_calls(const fs::path& log) {
  std::vector<GitCall> calls;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto record = JsonValue::parse(line);
    if (!record) {
      ADD_FAILURE() << "unreadable record in " << log << ": " << line;
      continue;
    }
    if (const auto* grandchild = record->member("grandchild")) {
      if (calls.empty()) {
        ADD_FAILURE() << "grandchild recorded before any start";
      } else {
        calls.back().grandchild = number(grandchild);
      }
      continue;
    }
    GitCall call;
    call.pid = number(record->member("pid"));
    call.command_line = text(record->member("commandLine"));
    call.cwd = text(record->member("cwd"));
    call.argv = texts(record->member("argv"));
    call.env = texts(record->member("env"));
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace okapi::e2e
