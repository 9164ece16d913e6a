#include "os/link_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace okapi {
namespace {

class ReparseData {
 public:
  // Symbolic link (flags != npos) or junction layout, with substitute and print names.
  ReparseData(std::uint32_t tag, std::u16string substitute, std::u16string print,
              std::optional<std::uint32_t> flags) {
    put32(tag);
    const std::size_t names = (substitute.size() + print.size()) * 2;
    put16(static_cast<std::uint16_t>(names + (flags ? 12 : 8)));
    put16(0);
    put16(0);
    put16(static_cast<std::uint16_t>(substitute.size() * 2));
    put16(static_cast<std::uint16_t>(substitute.size() * 2));
    put16(static_cast<std::uint16_t>(print.size() * 2));
    if (flags) put32(*flags);
    for (char16_t c : substitute + print) put16(c);
  }

  [[nodiscard]] std::span<const std::byte> bytes() const { return bytes_; }
  void truncate(std::size_t size) { bytes_.resize(size); }

 private:
  void put16(std::uint32_t v) {
    bytes_.push_back(static_cast<std::byte>(v & 0xFF));
    bytes_.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
  }
  void put32(std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  }
  std::vector<std::byte> bytes_;
};

TEST(LinkTarget, DecodesSymbolicLinksAndJunctions) {
  struct Row {
    const char* name;
    std::uint32_t tag;
    std::u16string substitute;
    std::optional<std::uint32_t> flags;
    std::string expected;
  };
  const Row rows[] = {
      {"absolute symlink", reparse_tag::kSymlink, u"\\??\\C:\\target\\dir", 0u, "C:\\target\\dir"},
      {"relative symlink", reparse_tag::kSymlink, u"..\\b", 1u, "..\\b"},
      {"relative symlink that looks prefixed", reparse_tag::kSymlink, u"\\??\\C:\\x", 1u,
       "\\??\\C:\\x"},
      {"symlink to a share", reparse_tag::kSymlink, u"\\??\\UNC\\srv\\share", 0u,
       "\\\\?\\UNC\\srv\\share"},
      {"symlink stored without prefix", reparse_tag::kSymlink, u"\\\\srv\\share", 0u,
       "\\\\srv\\share"},
      {"junction", reparse_tag::kMountPoint, u"\\??\\D:\\Data", std::nullopt, "D:\\Data"},
      {"junction to a volume", reparse_tag::kMountPoint, u"\\??\\Volume{1234}\\", std::nullopt,
       "\\\\?\\Volume{1234}\\"},
      {"non-ASCII name", reparse_tag::kSymlink, u"\\??\\C:\\\u0444\u0430\u0439\u043B", 0u,
       "C:\\\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ReparseData data(row.tag, row.substitute, u"print name", row.flags);
    auto target = link_target_from_reparse_data(data.bytes());
    ASSERT_TRUE(target) << target.error().text();
    EXPECT_EQ(*target, row.expected);
  }
}

TEST(LinkTarget, RefusesOtherTagsAndMalformedData) {
  const ReparseData app_link(reparse_tag::kAppExecLink, u"x", u"", 0u);
  auto other = link_target_from_reparse_data(app_link.bytes());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message, kNotALinkMessage);

  ReparseData cut(reparse_tag::kSymlink, u"\\??\\C:\\long\\target", u"", 0u);
  cut.truncate(30);
  auto truncated = link_target_from_reparse_data(cut.bytes());
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().kind, ErrorKind::InvalidData);

  EXPECT_FALSE(link_target_from_reparse_data({}));
}

}  // namespace
}  // namespace okapi
