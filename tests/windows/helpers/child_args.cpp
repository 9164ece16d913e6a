// Prints each argument after the program name, as WTF-8, each followed by a NUL.
#include <string>

#include "child_io.h"
#include "common/text.h"

int wmain(int argc, wchar_t** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    out += okapi::utf16_to_wtf8(std::u16string(arg.begin(), arg.end()));
    out += '\0';
  }
  return okapi::child::write_out(out) ? 0 : 1;
}
