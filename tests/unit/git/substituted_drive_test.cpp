#include "git/substituted_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_os.h"

namespace okapi {
namespace {

TEST(SubstitutedDriveTest, OnlyWholeDevicesPass) {
  struct Row {
    const char* target;
    bool allowed;
  };
  const Row rows[] = {
      {"\\Device\\HarddiskVolume3", true},
      {"\\Device\\CdRom0", true},
      {"\\??\\C:\\work", false},                   // subst S: C:\work
      {"\\Device\\HarddiskVolume3\\work", false},  // a raw target below a volume
      {"\\DosDevices\\C:\\work", false},
      {"\\Device\\", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    FakeOs os;
    os.set_dos_device_target('S', row.target);
    const std::vector<OsString> paths{"s:\\repo\\.git"};
    EXPECT_EQ(refuse_substituted_drives(os, paths).has_value(), row.allowed);
  }
}

TEST(SubstitutedDriveTest, OneQueryPerDriveAndNoneWithoutADriveLetter) {
  FakeOs os;
  os.set_drive_type('D', DriveType::Fixed);
  const std::vector<OsString> paths{
      "C:\\a", "c:/b", "D:\\x", "C:\\c\\d", "\\\\?\\C:\\e", "Q:\\no-such-drive", "relative"};
  ASSERT_TRUE(refuse_substituted_drives(os, paths).has_value());
  EXPECT_EQ(os.counters()[FakeOp::DosDevice], 3);  // C, D and Q (which names no drive)
}

TEST(SubstitutedDriveTest, AFailedQueryIsRefused) {
  FakeOs os;
  os.fail(FakeOp::DosDevice, "C:", 5);
  const std::vector<OsString> paths{"C:\\repo"};
  const auto refused = refuse_substituted_drives(os, paths);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), GitAccessError::from(ACCESS_BLOCKED));
}

}  // namespace
}  // namespace okapi
