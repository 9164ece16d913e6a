#include "status/status_document.h"

#include <algorithm>
#include <span>

#include "common/text.h"

namespace okapi {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

std::unexpected<DocumentRefusal> refused(DocumentRefusal::Reason reason, std::string detail = {}) {
  return std::unexpected(DocumentRefusal{.reason = reason, .detail = std::move(detail)});
}

}  // namespace

std::expected<std::string, DocumentRefusal> read_status_stdin(Os& os) {
  // One byte past the limit tells a document of exactly the limit from a larger one.
  constexpr std::size_t kReadLimit = kMaxStatusInputBytes + 1;
  std::string bytes;
  while (bytes.size() < kReadLimit) {
    const std::size_t have = bytes.size();
    bytes.resize(have + std::min(kReadChunk, kReadLimit - have));
    auto got = os.read_stdin(std::as_writable_bytes(std::span(bytes).subspan(have)));
    if (!got) return refused(DocumentRefusal::Reason::Unreadable, got.error().text());
    bytes.resize(have + *got);
    if (*got == 0) return bytes;
  }
  return refused(DocumentRefusal::Reason::TooLarge);
}

std::expected<StatusInput, DocumentRefusal> parse_status_document(std::string_view bytes) {
  if (auto bad = first_invalid_utf8(bytes)) {
    DocumentRefusal refusal{.reason = DocumentRefusal::Reason::NotUtf8};
    refusal.byte_offset = *bad;
    return std::unexpected(std::move(refusal));
  }
  auto input = read_status_input(bytes);
  if (!input) {
    DocumentRefusal refusal{.reason = DocumentRefusal::Reason::NotOneDocument,
                            .detail = input.error().message};
    refusal.position = input.error().position;
    return std::unexpected(std::move(refusal));
  }
  return std::move(*input);
}

}  // namespace okapi
