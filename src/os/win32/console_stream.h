#pragma once
// A standard stream that may be a console, for programs that people read at one.
//
// On a console, text goes out as UTF-16 (WriteConsoleW), so that it shows
// whatever the console's code page; a pipe or a file gets the UTF-8 bytes from
// the caller. Asked to, the object switches the console's colour sequences
// (virtual terminal processing) on while it lives and puts the console's mode
// back afterwards: the console belongs to the shell that started us.

#include <string_view>

namespace okapi::win32 {

enum class StandardStream { Output, Error };

class ConsoleStream {
 public:
  ConsoleStream(StandardStream stream, bool want_colour);
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  [[nodiscard]] bool is_console() const { return is_console_; }
  // Colour sequences are interpreted, not shown as text.
  [[nodiscard]] bool shows_colour() const { return shows_colour_; }

  // Writes UTF-8 text to the console. False when the stream is not a console
  // (nothing is written then) or the console refuses the text.
  bool write(std::string_view utf8);

 private:
  void* handle_ = nullptr;
  unsigned long original_mode_ = 0;
  bool is_console_ = false;
  bool shows_colour_ = false;
  bool mode_changed_ = false;
};

}  // namespace okapi::win32
