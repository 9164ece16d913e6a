#pragma once
// A hashable key with the equality of WinPath: two paths have the same key
// exactly when they are equal component by component (drive letters without
// regard to case, names exactly, '/' and '\' alike).
//
//   path_key("C:\a//b\") == path_key("c:/a/b")
//   path_key("C:\A") != path_key("C:\a")

#include <string>
#include <string_view>

namespace okapi {

[[nodiscard]] std::string path_key(std::string_view path);

}  // namespace okapi
