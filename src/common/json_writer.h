#pragma once
// Compact JSON writer: no spaces, no line breaks.
//   strings: \" \\ \b \f \n \r \t, other C0 controls as \u00xx (lower-case hex);
//            everything else (U+007F, '/', non-ASCII) as raw UTF-8 bytes
//   doubles: shortest round-trip form, ".0" on integral values, null when not finite;
//            plain notation for magnitudes in [1e-5, 1e16) (42 -> 42.0, 0.00001),
//            to_chars' shortest form outside it (1e16 -> 1e+16, 1e-6 -> 1e-06)

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace okapi {

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void string(std::string_view value);
  void number(double value);
  void unsigned_integer(std::uint64_t value);
  void null();
  void boolean(bool value);

  [[nodiscard]] const std::string& text() const { return out_; }
  [[nodiscard]] std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  bool need_comma_ = false;
};

void append_json_string(std::string& out, std::string_view value);
void append_json_double(std::string& out, double value);

}  // namespace okapi
