// Field tables of the font, colour scheme and profile records.

#include "config/record_schemas.h"

namespace okapi {
namespace {

constexpr FieldSpec<FontConfig> kFontFields[] = {
    field<&FontConfig::family>("family"),
    field<&FontConfig::size>("size"),
};

constexpr FieldSpec<SchemeConfig> kSchemeFields[] = {
    field<&SchemeConfig::name>("name", Presence::Required),
    field<&SchemeConfig::foreground>("foreground", Presence::Required),
    field<&SchemeConfig::background>("background", Presence::Required),
    field<&SchemeConfig::cursor>("cursor", Presence::Required),
    field<&SchemeConfig::colors>("colors", Presence::Required),
};

constexpr FieldSpec<ProfileConfig> kProfileFields[] = {
    field<&ProfileConfig::id>("id", Presence::Required),
    field<&ProfileConfig::name>("name", Presence::Required),
    field<&ProfileConfig::command>("command", Presence::Required),
    field<&ProfileConfig::args>("args"),
    field<&ProfileConfig::cwd, &read_optional_path>("cwd"),
    field<&ProfileConfig::env>("env"),
};

}  // namespace

const RecordSpec<FontConfig>& record_spec(std::type_identity<FontConfig>) {
  static constexpr RecordSpec<FontConfig> kSpec{"struct FontConfig", {}, kFontFields};
  return kSpec;
}

const RecordSpec<SchemeConfig>& record_spec(std::type_identity<SchemeConfig>) {
  static constexpr RecordSpec<SchemeConfig> kSpec{
      "struct SchemeConfig", "struct SchemeConfig with 5 elements", kSchemeFields};
  return kSpec;
}

const RecordSpec<ProfileConfig>& record_spec(std::type_identity<ProfileConfig>) {
  static constexpr RecordSpec<ProfileConfig> kSpec{
      "struct ProfileConfig", "struct ProfileConfig with 6 elements", kProfileFields};
  return kSpec;
}

}  // namespace okapi
