// The camera snapshot a browser posts: base64 text that must hold one whole
// JPEG picture of a sensible size before the server stores it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reports {

// The largest snapshot taken: bytes of the JPEG and pixels of the picture.
inline constexpr std::size_t kMaxSnapshotBytes = 1024 * 1024;
inline constexpr unsigned long long kMaxSnapshotPixels = 4096ULL * 4096ULL;

// Why a posted snapshot was refused; what() is the text shown to the user.
class SnapshotRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JPEG bytes of base64Text, after decoding the whole picture; throws
// SnapshotRefused when the text is not base64, the bytes are no JPEG (or a
// damaged or cut-off one) or the picture is too large.
std::string checkedSnapshotJpeg(std::string_view base64Text);

}  // namespace reports
