#pragma once
// The text form of a path that the gate's textual rules work on.

#include <string>
#include <string_view>

namespace okapi {

// UTF-8 with every unpaired surrogate (or stray byte) shown as U+FFFD and every
// backslash turned into a forward slash: "C:\a\b" => "C:/a/b".
[[nodiscard]] std::string path_text(std::string_view os_path);

// The same without touching the separators: "C:\a" => "C:\a".
[[nodiscard]] std::string path_text_keep_separators(std::string_view os_path);

}  // namespace okapi
