#pragma once
// The status document as the helper takes it: standard input to its end, at
// most 1 MiB, UTF-8, exactly one JSON document. Anything else is refused, and
// the helper then prints nothing.
//
//   "{}"            => a StatusInput with every field absent
//   "{} x"          => NotOneDocument, "trailing characters" at line 1 column 4
//   "{\"a\":\"\xFF\"}" => NotUtf8 at byte 6

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "os/os.h"
#include "status/status_input.h"

namespace okapi {

// Largest status document; one byte more is read to tell "too large" apart.
inline constexpr std::size_t kMaxStatusInputBytes = 1'048'576;

struct DocumentRefusal {
  enum class Reason { Unreadable, TooLarge, NotUtf8, NotOneDocument };

  Reason reason = Reason::Unreadable;
  std::string detail{};         // the operating system's or the JSON reader's message
  std::size_t byte_offset = 0;  // NotUtf8: the first byte that breaks UTF-8
  JsonPosition position{};      // NotOneDocument: where reading stopped
};

// Standard input to its end; more than kMaxStatusInputBytes is TooLarge.
[[nodiscard]] std::expected<std::string, DocumentRefusal> read_status_stdin(Os& os);

// The bytes of a whole document as a StatusInput.
[[nodiscard]] std::expected<StatusInput, DocumentRefusal> parse_status_document(
    std::string_view bytes);

}  // namespace okapi
