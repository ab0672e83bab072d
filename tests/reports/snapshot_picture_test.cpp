// The check of posted camera snapshots: only whole JPEG pictures of a
// sensible size pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/Base64.h"
#include "reports/camera/SnapshotPicture.h"
#include "tests/reports/jpeg_fixture.h"

namespace {

using reports::jpegOf;

// The base64 of a 64 by 48 picture must decode back to exactly the original JPEG bytes.
TEST(SnapshotPicture, AWholeJpegPassesUnchanged) {
  const std::string jpeg = jpegOf(64, 48);
  EXPECT_EQ(reports::checkedSnapshotJpeg(base::base64Encode(jpeg)), jpeg);
}

TEST(SnapshotPicture, RefusesWhatIsNoWholePicture) {
  const std::string jpeg = jpegOf(64, 48);
  // Each case pairs a label for failure output, the posted text and the exact refusal message;
  // "too many bytes" uses only 'A's, valid base64, so the expected refusal is about size, not
  // form.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"not base64", "@@@@", "The snapshot is not a picture."},
      {"two letters", "xx", "The snapshot is not a JPEG picture."},
      {"empty", "", "The snapshot is not a picture."},
      {"text", base::base64Encode("hello, camera"), "The snapshot is not a JPEG picture."},
      {"cut off", base::base64Encode(jpeg.substr(0, jpeg.size() / 2)),
       "The snapshot is not a JPEG picture."},
      {"too many pixels", base::base64Encode(jpegOf(5000, 4000)), "The snapshot is too large."},
      {"too many bytes", std::string(reports::kMaxSnapshotBytes * 2, 'A'),
       "The snapshot is too large."},
  };
  // Every case must throw SnapshotRefused carrying its message word for word; returning normally
  // is reported as a failure with the case's label.
  for (const auto& c : cases) {
    try {
      reports::checkedSnapshotJpeg(c.text);
      ADD_FAILURE() << c.what << " passed";
    } catch (const reports::SnapshotRefused& refused) {
      EXPECT_STREQ(refused.what(), c.message) << c.what;
    }
  }
}

}  // namespace
