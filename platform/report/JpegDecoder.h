// Decoding a JPEG picture with libjpeg, line by line, from start to end:
// only a picture that decodes cleanly (no error, and no warning such as a
// cut-off file) counts as decoded.
#pragma once

#include <functional>
#include <string_view>

namespace report {

struct JpegSize {
  unsigned width = 0, height = 0;
};

enum class JpegDecoded { whole, notJpeg, tooLarge };

// Decodes bytes, refusing a picture of more than maxPixels before any line
// is decoded. onStart gets the size once the header was read; onLine gets
// each line in turn as RGB, three bytes a pixel (a grey picture is
// converted; a CMYK one cannot be and is notJpeg then). Either may be
// empty; neither may throw.
JpegDecoded decodeJpeg(std::string_view bytes, unsigned long long maxPixels,
                       const std::function<void(const JpegSize&)>& onStart,
                       const std::function<void(unsigned y, const unsigned char* rgb)>& onLine);

}  // namespace report
