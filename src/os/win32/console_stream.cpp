#include "os/win32/console_stream.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "os/win32/windows_api.h"

namespace okapi::win32 {
namespace {

// WriteConsoleW takes a limited buffer at a time on older systems.
constexpr std::size_t kMaxConsoleChunk = 8192;

}  // namespace

ConsoleStream::ConsoleStream(StandardStream stream, bool want_colour) {
  HANDLE handle =
      GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle: pipes, files and NUL fail.
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleMode(handle, &mode)) return;
  handle_ = handle;
  original_mode_ = mode;
  is_console_ = true;
  shows_colour_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  if (want_colour && !shows_colour_ &&
      SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    shows_colour_ = true;
    mode_changed_ = true;
  }
}

ConsoleStream::~ConsoleStream() {
  if (mode_changed_) SetConsoleMode(static_cast<HANDLE>(handle_), original_mode_);
}

bool ConsoleStream::write(std::string_view utf8) {
  if (!is_console_) return false;
  const std::u16string wide = wtf8_to_utf16(utf8);
  std::size_t done = 0;
  while (done < wide.size()) {
    const auto chunk = static_cast<DWORD>(std::min(kMaxConsoleChunk, wide.size() - done));
    DWORD written = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(handle_), wide.data() + done, chunk, &written,
                       nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace okapi::win32
