#include "os/win32/wide_string.h"

#include "common/text.h"

namespace okapi::win32 {

// wchar_t is a UTF-16 unit on Windows; the copy is element by element.
std::wstring to_wide(std::string_view wtf8) {
  const std::u16string utf16 = wtf8_to_utf16(wtf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string from_wide(std::wstring_view wide) {
  const std::u16string utf16(wide.begin(), wide.end());
  return utf16_to_wtf8(utf16);
}

}  // namespace okapi::win32
