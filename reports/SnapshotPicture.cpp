// Decodes a posted snapshot with libjpeg from start to end: only a picture
// that decodes cleanly (no error, no warning such as a cut-off file) is kept.
#include "reports/SnapshotPicture.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/base/Base64.h"

namespace reports {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to decodes(). What changes after the jump point lives here, outside
// that function's frame.
struct DecodeJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX]{};
  std::vector<unsigned char> row;  // one decoded line
  bool tooLarge = false;
};

extern "C" void snapshotErrorExit(j_common_ptr info) {
  auto* job = static_cast<DecodeJob*>(info->client_data);
  (*info->err->format_message)(info, job->message);
  std::longjmp(job->jump, 1);
}

// A warning (corrupt data, premature end) is a failure here too: the picture
// would be stored with grey where the data was missing.
extern "C" void snapshotEmitMessage(j_common_ptr info, int level) {
  if (level < 0) snapshotErrorExit(info);
}

bool decodes(DecodeJob& job, const std::string& bytes) {
  job.cinfo.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = snapshotErrorExit;
  job.errors.emit_message = snapshotEmitMessage;
  job.cinfo.client_data = &job;
  if (setjmp(job.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_create_decompress(&job.cinfo);
  jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  if (static_cast<unsigned long long>(job.cinfo.image_width) * job.cinfo.image_height >
      kMaxSnapshotPixels) {
    job.tooLarge = true;
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_start_decompress(&job.cinfo);
  const auto stride =
      static_cast<std::size_t>(job.cinfo.output_width) * job.cinfo.output_components;
  job.row.resize(stride);
  while (job.cinfo.output_scanline < job.cinfo.output_height) {
    JSAMPROW rows[1] = {job.row.data()};
    jpeg_read_scanlines(&job.cinfo, rows, 1);
  }
  jpeg_finish_decompress(&job.cinfo);
  jpeg_destroy_decompress(&job.cinfo);
  return true;
}

}  // namespace

std::string checkedSnapshotJpeg(std::string_view base64Text) {
  // Base64 grows bytes by a third: refuse a text too long before decoding it.
  if (base64Text.size() > (kMaxSnapshotBytes + 2) / 3 * 4 + 4)
    throw SnapshotRefused("The snapshot is too large.");
  std::optional<std::string> bytes = base::base64Decode(base64Text);
  if (!bytes || bytes->empty()) throw SnapshotRefused("The snapshot is not a picture.");
  if (bytes->size() > kMaxSnapshotBytes) throw SnapshotRefused("The snapshot is too large.");
  DecodeJob job;
  if (!decodes(job, *bytes))
    throw SnapshotRefused(job.tooLarge ? "The snapshot is too large."
                                       : "The snapshot is not a JPEG picture.");
  return std::move(*bytes);
}

}  // namespace reports
