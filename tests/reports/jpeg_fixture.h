// Small JPEG pictures made with libjpeg for the tests: one colour, any size.
#pragma once

#include <jpeglib.h>

#include <array>
#include <cstdlib>
#include <string>

namespace reports {

// A JPEG of width by height pixels of one RGB colour (grey unless given).
inline std::string jpegOf(int width, int height,
                          std::array<unsigned char, 3> rgb = {0x80, 0x80, 0x80}) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::string row;
  for (int x = 0; x < width; ++x) row.append(reinterpret_cast<const char*>(rgb.data()), 3);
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

}  // namespace reports
