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

  OsString path;                 // the resolved location
  std::uint64_t size = 0;        // when present
  State state = State::Missing;  // whether its metadata (links followed) could be read
  std::uint64_t last_write = 0;  // FILETIME units, when present
  // The rest of the metadata read at registration, so that callers judge the
  // path as recorded without asking again (not compared by a re-check).
  std::uint32_t attributes = 0;   // when present
  std::uint32_t reparse_tag = 0;  // when present
  std::vector<OsString> aliases;  // every raw path that resolved here, the first one included
  std::shared_ptr<const std::string> content;  // the bytes read, once read

  [[nodiscard]] bool present() const { return state == State::Present; }
  // The metadata as recorded; meaningful only when present.
  [[nodiscard]] FileMetadata metadata() const {
    return FileMetadata{attributes, reparse_tag, size, last_write};
  }

  friend bool operator==(const PathRecord&, const PathRecord&) = default;
};

}  // namespace okapi
