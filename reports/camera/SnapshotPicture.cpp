// Decodes a posted snapshot from start to end: only a picture that decodes
// cleanly (no error, no warning such as a cut-off file) is kept.
#include "reports/camera/SnapshotPicture.h"

#include <optional>

#include "platform/base/Base64.h"
#include "platform/report/JpegDecoder.h"

namespace reports {

std::string checkedSnapshotJpeg(std::string_view base64Text) {
  // Base64 grows bytes by a third: refuse a text too long before decoding it.
  if (base64Text.size() > (kMaxSnapshotBytes + 2) / 3 * 4 + 4)
    throw SnapshotRefused("The snapshot is too large.");
  std::optional<std::string> bytes = base::base64Decode(base64Text);
  if (!bytes || bytes->empty()) throw SnapshotRefused("The snapshot is not a picture.");
  if (bytes->size() > kMaxSnapshotBytes) throw SnapshotRefused("The snapshot is too large.");
  switch (report::decodeJpeg(*bytes, kMaxSnapshotPixels, {}, {})) {
    case report::JpegDecoded::whole:
      return std::move(*bytes);
    case report::JpegDecoded::tooLarge:
      throw SnapshotRefused("The snapshot is too large.");
    case report::JpegDecoded::notJpeg:
      break;
  }
  throw SnapshotRefused("The snapshot is not a JPEG picture.");
}

}  // namespace reports
