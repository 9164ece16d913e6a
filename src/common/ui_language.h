#pragma once
// The one process-wide message language. English from start-up; the main
// sequence sets it once from the terminal configuration before any Git work.

#include <string>
#include <string_view>

namespace okapi {

enum class UiLanguage { English, Russian };

[[nodiscard]] UiLanguage ui_language();
void set_ui_language(UiLanguage language);

// A text with an English and a Russian form. `text()` picks the form for the
// language in force when it is called; callers make the text once and keep it.
struct BilingualText {
  std::string_view english;
  std::string_view russian;

  [[nodiscard]] std::string text() const;
  [[nodiscard]] std::string_view in(UiLanguage language) const {
    return language == UiLanguage::Russian ? russian : english;
  }
};

}  // namespace okapi
