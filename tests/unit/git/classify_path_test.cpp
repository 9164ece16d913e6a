#include "git/classify_path.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ui_language.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

enum class Verdict { Allowed, Network, Blocked };

Verdict verdict_of(const GitResult<void>& result) {
  if (result) return Verdict::Allowed;
  if (result.error() == GitAccessError::from(NETWORK_REFUSAL)) return Verdict::Network;
  if (result.error() == GitAccessError::from(ACCESS_BLOCKED)) return Verdict::Blocked;
  ADD_FAILURE() << "unexpected message: " << result.error().message;
  return Verdict::Allowed;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Case {
  std::string path;
  Verdict expected;
};

class ClassifyPathTest : public ::testing::Test {
 protected:
  ClassifyPathTest() {
    os.set_drive_type('N', DriveType::Remote);
    os.set_drive_type('R', DriveType::Removable);
    os.set_drive_type('Z', DriveType::CdRom);
  }
  void expect_all(const std::vector<Case>& cases) {
    for (const Case& row : cases) {
      SCOPED_TRACE(row.path.size() > 80 ? row.path.substr(0, 40) + "... (" +
                                              std::to_string(row.path.size()) + " bytes)"
                                        : row.path);
      EXPECT_EQ(verdict_of(classify_path(os, row.path)), row.expected);
    }
  }
  FakeOs os;
};

TEST_F(ClassifyPathTest, NamespacePrefixesAndNetworkForms) {
  expect_all({
      {"\\\\server\\share\\repo", Verdict::Network},
      {"//server/share", Verdict::Network},
      {"\\/server/share", Verdict::Network},
      {"\\\\server", Verdict::Network},  // UNC without a share
      {"\\\\server\\", Verdict::Network},
      {"//server/", Verdict::Network},
      {"\\\\.\\C:\\repo", Verdict::Network},
      {"\\\\?\\UNC\\server\\share", Verdict::Network},
      {"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\", Verdict::Network},
      {"\\\\?\\GLOBALROOT\\Device\\X", Verdict::Network},
      {"\\??\\C:\\repo", Verdict::Network},
      {"/?\?/c:/repo", Verdict::Network},
      {"\\Device\\HarddiskVolume1\\repo", Verdict::Network},
      {"\\DEVICE\\x", Verdict::Network},
      {"/device", Verdict::Allowed},  // shorter than the prefix
      {"http://host/repo", Verdict::Network},
      {"repo\\file://x", Verdict::Network},
  });
}

TEST_F(ClassifyPathTest, VerbatimDiskIsTestedWithoutItsPrefix) {
  expect_all({
      {"\\\\?\\C:\\repo", Verdict::Allowed},
      {"//?/C:/repo", Verdict::Allowed},
      {"\\\\?\\N:\\repo", Verdict::Network},  // still a network drive
      {"\\\\?\\C:", Verdict::Network},        // drive-relative once shortened
      {"\\\\?\\C:repo", Verdict::Network},
      {"\\\\?\\CC:\\x", Verdict::Network},  // colon not at offset 5: not shortened
  });
}

TEST_F(ClassifyPathTest, ColonsAndDriveLetters) {
  expect_all({
      {"C:", Verdict::Network},
      {"C:repo", Verdict::Network},
      {"C:repo\\sub", Verdict::Network},
      {"C:\\", Verdict::Allowed},
      {"C:/", Verdict::Allowed},
      {"c:\\work", Verdict::Allowed},
      {"C:\\repo\\file.txt:stream", Verdict::Network},
      {"C:\\a::b", Verdict::Network},
      {"host:path", Verdict::Network},
      {":", Verdict::Network},
      {"N:\\repo", Verdict::Network},
      {"n:\\repo", Verdict::Network},
      {"N:/", Verdict::Network},
      {"R:\\stick", Verdict::Allowed},
      {"Z:\\disc", Verdict::Allowed},
      {"Q:\\no-such-drive", Verdict::Allowed},  // a failed drive query is not remote
      {"1:\\x", Verdict::Allowed},
  });
}

TEST_F(ClassifyPathTest, ReservedDeviceNames) {
  expect_all({
      {"C:\\work\\nul", Verdict::Network},
      {"C:\\work\\NUL.txt", Verdict::Network},
      {"C:\\work\\nul .txt\\x", Verdict::Network},
      {"C:\\work\\con.", Verdict::Network},
      {"C:\\work\\aux. .", Verdict::Network},
      {"C:\\work\\Com1.log", Verdict::Network},
      {"C:\\work\\LPT9", Verdict::Network},
      {"C:\\work\\com\u00B9", Verdict::Network},
      {"C:\\work\\lpt\u00B3.x", Verdict::Network},
      {"C:\\work\\CONOUT$", Verdict::Network},
      {"C:\\work\\conin$ ", Verdict::Network},
      {"prn", Verdict::Network},
      {"sub/aux/x", Verdict::Network},
      {"C:\\work\\COM0", Verdict::Allowed},
      {"C:\\work\\COM10", Verdict::Allowed},
      {"C:\\work\\LPT", Verdict::Allowed},
      {"C:\\work\\CONIN", Verdict::Allowed},
      {"C:\\work\\console", Verdict::Allowed},
      {"C:\\work\\com\u00B4", Verdict::Allowed},  // not a superscript digit
      {"C:\\work\\ nul", Verdict::Allowed},       // leading space is part of the stem
      {"C:\\work\\nul\\..", Verdict::Network},
  });
}

TEST_F(ClassifyPathTest, ControlCharacters) {
  expect_all({
      {"C:\\work\\a\tb", Verdict::Network},
      {"C:\\work\\a\nb", Verdict::Network},
      {"C:\\work\\a\x7F", Verdict::Network},
      {"C:\\work\\a\u0085b", Verdict::Network},
      {"C:\\work\\a\u009F", Verdict::Network},
      {"C:\\work\\a\u00A0b", Verdict::Allowed},
      {std::string("C:\\work\\a\0b", 11), Verdict::Network},
  });
}

TEST_F(ClassifyPathTest, LengthIsCheckedFirst) {
  const std::string base = "C:\\";
  expect_all({
      {base + std::string(32767 - base.size(), 'a'), Verdict::Allowed},
      {base + std::string(32768 - base.size(), 'a'), Verdict::Blocked},
      {"\\\\server\\share\\" + std::string(32768, 'a'),
       Verdict::Blocked},                                               // over-long wins over UNC
      {"\\\\?\\C:\\" + std::string(32767 - 3, 'a'), Verdict::Allowed},  // measured after shortening
      {"C:\\" + repeated("\u00E9", 16382), Verdict::Allowed},           // 32767 bytes
      {"C:\\" + repeated("\u00E9", 16383), Verdict::Blocked},  // 16386 characters, but 32769 bytes
  });
}

TEST_F(ClassifyPathTest, RelativeAndEmptyPathsAreLeftToResolution) {
  expect_all({{"", Verdict::Allowed},
              {"repo/sub", Verdict::Allowed},
              {"\\work", Verdict::Allowed},
              {".", Verdict::Allowed}});
  EXPECT_EQ(os.counters()[FakeOp::DriveType], 0);
}

TEST_F(ClassifyPathTest, AsksTheDriveTypeOfTheDriveRoot) {
  os.reset_counters();
  EXPECT_TRUE(classify_path(os, "C:\\work\\repo").has_value());
  EXPECT_EQ(os.counters()[FakeOp::DriveType], 1);
}

TEST_F(ClassifyPathTest, RefusalsCarryTheLanguageInForce) {
  set_ui_language(UiLanguage::Russian);
  const auto network = classify_path(os, "\\\\server\\share");
  const auto blocked = classify_path(os, "C:\\" + std::string(40000, 'a'));
  set_ui_language(UiLanguage::English);
  ASSERT_FALSE(network.has_value());
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(network.error().message,
            "Git-панель не открывает сетевые репозитории и сетевые пути конфигурации.");
  EXPECT_EQ(blocked.error().message,
            "Не удалось безопасно прочитать конфигурацию Git; доступ к репозиторию не разрешён.");
  // Made in Russian, the error keeps its text after the language changes back.
  EXPECT_EQ(classify_path(os, "\\\\server\\share").error().message,
            "The Git panel does not open network repositories or network configuration paths.");
}

}  // namespace
}  // namespace okapi
