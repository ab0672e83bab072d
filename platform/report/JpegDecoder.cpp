#include "platform/report/JpegDecoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <vector>

namespace report {
namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to decodes(). What changes after the jump point lives here, outside
// that function's frame, and only C frames lie between the jump and its
// target.
struct DecodeJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  std::vector<unsigned char> line;
  bool tooLarge = false;
};

extern "C" void jpegDecodeErrorExit(j_common_ptr info) {
  std::longjmp(static_cast<DecodeJob*>(info->client_data)->jump, 1);
}

// A warning (corrupt data, premature end) is a failure here too: the
// picture would show grey where the data was missing.
extern "C" void jpegDecodeEmitMessage(j_common_ptr info, int level) {
  if (level < 0) jpegDecodeErrorExit(info);
}

bool decodes(DecodeJob& job, std::string_view bytes, unsigned long long maxPixels,
             const std::function<void(const JpegSize&)>& onStart,
             const std::function<void(unsigned, const unsigned char*)>& onLine) {
  job.cinfo.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = jpegDecodeErrorExit;
  job.errors.emit_message = jpegDecodeEmitMessage;
  job.cinfo.client_data = &job;
  if (setjmp(job.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_create_decompress(&job.cinfo);
  jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  if (static_cast<unsigned long long>(job.cinfo.image_width) * job.cinfo.image_height > maxPixels) {
    job.tooLarge = true;
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  // libjpeg gives grey and YCbCr pictures as RGB; it has no conversion of
  // CMYK ones, which then fail where lines are wanted.
  if (onLine) job.cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job.cinfo);
  if (onStart) onStart({job.cinfo.output_width, job.cinfo.output_height});
  job.line.resize(static_cast<std::size_t>(job.cinfo.output_width) * job.cinfo.output_components);
  while (job.cinfo.output_scanline < job.cinfo.output_height) {
    const unsigned y = job.cinfo.output_scanline;
    JSAMPROW rows[1] = {job.line.data()};
    jpeg_read_scanlines(&job.cinfo, rows, 1);
    if (onLine) onLine(y, job.line.data());
  }
  jpeg_finish_decompress(&job.cinfo);
  jpeg_destroy_decompress(&job.cinfo);
  return true;
}

}  // namespace

JpegDecoded decodeJpeg(std::string_view bytes, unsigned long long maxPixels,
                       const std::function<void(const JpegSize&)>& onStart,
                       const std::function<void(unsigned y, const unsigned char* rgb)>& onLine) {
  DecodeJob job;
  if (decodes(job, bytes, maxPixels, onStart, onLine)) return JpegDecoded::whole;
  return job.tooLarge ? JpegDecoded::tooLarge : JpegDecoded::notJpeg;
}

}  // namespace report
