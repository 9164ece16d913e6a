#pragma once
// The spellings of the configuration's enumerations, in declaration order.

#include <optional>
#include <string_view>

#include "common/ui_language.h"
#include "config/enum_reader.h"
#include "config/terminal_records.h"

namespace okapi {

template <>
struct EnumSchema<CursorShape> {
  static constexpr std::string_view kNames[] = {"block", "bar", "underline"};
  static constexpr CursorShape kValues[] = {CursorShape::Block, CursorShape::Bar,
                                            CursorShape::Underline};
  static constexpr std::optional<CursorShape> kOther = std::nullopt;
};

template <>
struct EnumSchema<RightClickAction> {
  static constexpr std::string_view kNames[] = {"clipboard", "paste", "menu"};
  static constexpr RightClickAction kValues[] = {RightClickAction::Clipboard,
                                                 RightClickAction::Paste, RightClickAction::Menu};
  static constexpr std::optional<RightClickAction> kOther = std::nullopt;
};

template <>
struct EnumSchema<BellMode> {
  static constexpr std::string_view kNames[] = {"off", "visual"};
  static constexpr BellMode kValues[] = {BellMode::Off, BellMode::Visual};
  static constexpr std::optional<BellMode> kOther = std::nullopt;
};

// Only the exact spelling "ru" selects Russian; every other spelling is English.
template <>
struct EnumSchema<UiLanguage> {
  static constexpr std::string_view kNames[] = {"ru"};
  static constexpr UiLanguage kValues[] = {UiLanguage::Russian};
  static constexpr std::optional<UiLanguage> kOther = UiLanguage::English;
};

}  // namespace okapi
