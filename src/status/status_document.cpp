#include "status/status_document.h"

#include <span>

#include "common/text.h"
#include "os/bounded_read.h"

namespace okapi {
namespace {

std::unexpected<DocumentRefusal> refused(DocumentRefusal::Reason reason, std::string detail = {}) {
  return std::unexpected(DocumentRefusal{.reason = reason, .detail = std::move(detail)});
}

}  // namespace

std::expected<std::string, DocumentRefusal> read_status_stdin(Os& os) {
  auto bytes = read_stream_bounded(
      [&](std::span<std::byte> buffer) { return os.read_stdin(buffer); }, kMaxStatusInputBytes);
  if (bytes) return std::move(*bytes);
  if (bytes.error().kind != ErrorKind::Os && bytes.error().message == kFileExceedsSizeLimit) {
    return refused(DocumentRefusal::Reason::TooLarge);
  }
  return refused(DocumentRefusal::Reason::Unreadable, bytes.error().text());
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
