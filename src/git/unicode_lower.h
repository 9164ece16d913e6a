#pragma once
// Full Unicode lower-case mapping of text, one code point at a time.
//
//   "C:\Work" => "c:\work",  "ÄΣ" => "äσ",  "İ" => "i\u0307" (the one two-code-point mapping)
//
// Context-free: Σ always becomes σ, so lowering a prefix and then the rest gives
// the same text as lowering the whole, which is what prefix tests need.

#include <string>
#include <string_view>

namespace okapi {

// `text` must be valid UTF-8.
[[nodiscard]] std::string unicode_lower(std::string_view text);

}  // namespace okapi
