// Field tables of the terminal behaviour and cursor records.

#include "config/record_schemas.h"

namespace okapi {
namespace {

constexpr FieldSpec<CursorConfig> kCursorFields[] = {
    field<&CursorConfig::shape>("shape"),
    field<&CursorConfig::blink>("blink"),
};

constexpr FieldSpec<TerminalConfig> kTerminalFields[] = {
    field<&TerminalConfig::scrollback>("scrollback"),
    field<&TerminalConfig::cursor>("cursor"),
    field<&TerminalConfig::right_click>("rightClick"),
    field<&TerminalConfig::paste_on_middle_click>("pasteOnMiddleClick"),
    field<&TerminalConfig::copy_on_select>("copyOnSelect"),
    field<&TerminalConfig::allow_osc52>("allowOsc52"),
    field<&TerminalConfig::word_separators>("wordSeparators"),
    field<&TerminalConfig::bell>("bell"),
};

}  // namespace

const RecordSpec<CursorConfig>& record_spec(std::type_identity<CursorConfig>) {
  static constexpr RecordSpec<CursorConfig> kSpec{"struct CursorConfig", {}, kCursorFields};
  return kSpec;
}

const RecordSpec<TerminalConfig>& record_spec(std::type_identity<TerminalConfig>) {
  static constexpr RecordSpec<TerminalConfig> kSpec{"struct TerminalConfig", {}, kTerminalFields};
  return kSpec;
}

}  // namespace okapi
