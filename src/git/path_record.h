#pragma once
// What the gate knew about one location it relied on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"

namespace okapi {

struct PathRecord {
  enum class State { Present, Missing };

  OsString path;                  // the resolved location
  std::uint64_t size = 0;         // when present
  State state = State::Missing;   // whether its metadata (links followed) could be read
  std::uint64_t last_write = 0;   // FILETIME units, when present
  std::vector<OsString> aliases;  // every raw path that resolved here, the first one included
  std::shared_ptr<const std::string> content;  // the bytes read, once read

  friend bool operator==(const PathRecord&, const PathRecord&) = default;
};

}  // namespace okapi
