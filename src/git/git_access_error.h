#pragma once
// The gate's one error type and its standard messages.
//
// A GitAccessError holds a single text, made in the UI language in force when
// the error is made; it does not keep the other language.

#include <expected>
#include <string>

#include "common/ui_language.h"

namespace okapi {

inline constexpr BilingualText NETWORK_REFUSAL{
    "The Git panel does not open network repositories or network configuration paths.",
    "Git-панель не открывает сетевые репозитории и сетевые пути конфигурации."};

inline constexpr BilingualText ACCESS_BLOCKED{
    "Could not safely read Git configuration; repository access is blocked.",
    "Не удалось безопасно прочитать конфигурацию Git; доступ к репозиторию не разрешён."};

inline constexpr BilingualText GIT_NOT_FOUND{"Git not found.", "Не найден Git."};

struct GitAccessError {
  std::string message;

  // The text of `text` in the language in force now.
  [[nodiscard]] static GitAccessError from(const BilingualText& text) { return {text.text()}; }

  friend bool operator==(const GitAccessError&, const GitAccessError&) = default;
};

template <class T>
using GitResult = std::expected<T, GitAccessError>;

[[nodiscard]] inline std::unexpected<GitAccessError> refuse(const BilingualText& text) {
  return std::unexpected(GitAccessError::from(text));
}

[[nodiscard]] inline std::unexpected<GitAccessError> refuse_with(std::string message) {
  return std::unexpected(GitAccessError{std::move(message)});
}

}  // namespace okapi
