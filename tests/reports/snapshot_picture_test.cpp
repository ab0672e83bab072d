// The check of posted camera snapshots: only whole JPEG pictures of a
// sensible size pass.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <string>

#include "platform/base/Base64.h"
#include "reports/SnapshotPicture.h"

namespace {

// A grey JPEG of width by height pixels.
std::string jpegOf(int width, int height) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::string row(static_cast<size_t>(width), '\x80');
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

TEST(SnapshotPicture, AWholeJpegPassesUnchanged) {
  const std::string jpeg = jpegOf(64, 48);
  EXPECT_EQ(reports::checkedSnapshotJpeg(base::base64Encode(jpeg)), jpeg);
}

TEST(SnapshotPicture, RefusesWhatIsNoWholePicture) {
  const std::string jpeg = jpegOf(64, 48);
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
