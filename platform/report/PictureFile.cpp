/*
 * Loads a picture file into a cairo image surface, choosing the reader by the file's first bytes.
 * JPEG bytes are decoded through decodeJpeg directly into the surface's rows, and a copy of the
 * compressed bytes is attached as the surface's JPEG data. PNG files go to cairo's own reader by
 * path.
 */
#include "platform/report/PictureFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/report/JpegDecoder.h"

namespace report {
namespace {

constexpr std::string_view kPngStart = "\x89PNG\r\n\x1a\n";
constexpr std::string_view kJpegStart = "\xff\xd8\xff";

cairo_surface_t* readJpeg(const std::string& bytes) {
  cairo_surface_t* picture = nullptr;
  unsigned char* pixels = nullptr;
  int stride = 0;
  // Runs once, after the header; if cairo cannot create the surface, pixels stays null and every
  // line is dropped.
  const auto start = [&](const JpegSize& size) {
    picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(size.width),
                                         static_cast<int>(size.height));
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) return;
    pixels = cairo_image_surface_get_data(picture);
    stride = cairo_image_surface_get_stride(picture);
  };
  const auto line = [&](unsigned y, const unsigned char* rgb) {
    if (!pixels) return;
    // Rows lie stride bytes apart, which may be more than four bytes per pixel of width.
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < cairo_image_surface_get_width(picture); ++x, rgb += 3)
      out[x] = 0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
  };
  const JpegDecoded decoded = decodeJpeg(bytes, kMaxPicturePixels, start, line);
  // A surface that could not be created also yields null, even when the decode itself was whole.
  if (decoded != JpegDecoded::whole || !pixels) {
    if (picture) cairo_surface_destroy(picture);
    return nullptr;
  }
  // Tells cairo that the pixels were written directly.
  cairo_surface_mark_dirty(picture);
  // If the copy cannot be allocated, the picture is still returned without its JPEG data; cairo
  // frees the copy together with the surface.
  auto* kept = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (kept) {
    std::memcpy(kept, bytes.data(), bytes.size());
    cairo_surface_set_mime_data(picture, CAIRO_MIME_TYPE_JPEG, kept, bytes.size(), std::free, kept);
  }
  return picture;
}

}  // namespace

cairo_surface_t* readPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  // The whole file is read only to test its start; a PNG is then read a second time by path.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.starts_with(kJpegStart)) return readJpeg(bytes);
  if (!bytes.starts_with(kPngStart)) return nullptr;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) return picture;
  // On failure cairo returns an error surface rather than null, and it must still be destroyed.
  cairo_surface_destroy(picture);
  return nullptr;
}

}  // namespace report
