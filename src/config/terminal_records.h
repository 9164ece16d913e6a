#pragma once
// The terminal's behaviour record, its cursor and the enumerations they use.

#include <cstdint>
#include <string>

namespace okapi {

enum class CursorShape { Block, Bar, Underline };
enum class RightClickAction { Clipboard, Paste, Menu };
enum class BellMode { Off, Visual };

struct CursorConfig {
  CursorShape shape = CursorShape::Block;
  bool blink = false;

  friend bool operator==(const CursorConfig&, const CursorConfig&) = default;
};

struct TerminalConfig {
  // Lines of scroll-back; normalize_config lowers it to kMaxScrollback.
  std::uint64_t scrollback = 25000;
  CursorConfig cursor;
  RightClickAction right_click = RightClickAction::Clipboard;
  bool paste_on_middle_click = true;
  bool copy_on_select = true;
  bool allow_osc52 = false;
  std::string word_separators = " ()[]{}'\"";
  BellMode bell = BellMode::Off;

  friend bool operator==(const TerminalConfig&, const TerminalConfig&) = default;
};

}  // namespace okapi
