#pragma once
// The full form Windows gives a path's text before it opens anything
// (GetFullPathNameW): '.' and '..' applied as text ('..' stops at the root),
// separators collapsed to one backslash, and the dots and spaces that end the
// last name trimmed.
//
//   "C:\a\.\b\..\c"           => "C:\a\c"
//   "C:/..//x"                => "C:\x"   (above_root)
//   "C:\a\config. ."          => "C:\a\config"
//   "C:\a.\x", "C:\a \x", "C:\a\x.\", "C:\a\...", "C:\a\ "  => nullopt
//
// How Windows reads a name ending in a dot or a space anywhere but last (where
// documentation and versions differ), or a last name made only of dots and
// spaces, is not certain enough to copy: such a path has no full form here.

#include <optional>
#include <string_view>

#include "os/os.h"

namespace okapi {

struct FullPathText {
  OsString text;
  bool above_root = false;  // a '..' met the root and was dropped there
};

// `absolute` has a prefix and a root ("C:\...").
[[nodiscard]] std::optional<FullPathText> full_path_text(std::string_view absolute);

// True when the file system reads `names` (the text after any prefix) exactly as
// its full form does: split at '\' only, no empty name but after a final '\',
// no '/', no name ending in a dot or a space, and '.' or '..' only when
// `dot_names` allows them. Verbatim paths and link targets reach the file
// system without the Win32 normalisation, so they must be written this way.
//
//   has_literal_names("\\a\\b\\", false) => true
//   has_literal_names("..\\b", true)     => true
//   "\\a\\..\\b", "\\a/b", "\\a\\\\b", "\\a." (dot_names false) => false
[[nodiscard]] bool has_literal_names(std::string_view names, bool dot_names);

}  // namespace okapi
