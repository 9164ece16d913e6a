// child_env <name>...: prints "cwd=<current directory>" and then, for each name,
// "<name>=<value>" or "<name> unset", one per line, as WTF-8.
#include <string>

#include "child_io.h"
#include "common/text.h"

namespace {

std::string wtf8(std::wstring_view text) {
  return okapi::utf16_to_wtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t buffer[32'768];
  DWORD length = GetCurrentDirectoryW(32'768, buffer);
  std::string out = "cwd=" + wtf8(std::wstring_view(buffer, length)) + "\n";
  for (int i = 1; i < argc; ++i) {
    SetLastError(0);
    length = GetEnvironmentVariableW(argv[i], buffer, 32'768);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
      out += wtf8(argv[i]) + " unset\n";
    } else {
      out += wtf8(argv[i]) + "=" + wtf8(std::wstring_view(buffer, length)) + "\n";
    }
  }
  return okapi::child::write_out(out) ? 0 : 1;
}
