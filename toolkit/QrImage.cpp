/*
 * Turns a text into a QR symbol with the ZXing writer, scales its module matrix into an 8-bit grey
 * bitmap, and packs that bitmap into an in-memory PNG with libpng. encode yields the matrix, and
 * ov_QRCodePng blows each module up into a pixel block. writePng then hands the rows to libpng,
 * whose write callback appends the bytes to a string. ov_QRCode picks the target image control and
 * loads those bytes into it. Encoder failures reach callers as std::runtime_error.
 */
#include "toolkit/QrImage.h"

#include <png.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {

namespace {

// Each module becomes a 5×5 pixel block. A version 1 symbol has 21 modules plus 4 quiet modules on
// each side, 29 in all, so its PNG is 145 pixels square.
constexpr int kPixelsPerModule = 5;
constexpr int kQuietZoneModules = 4;

// The module matrix, quiet zone included.
ZXing::BitMatrix encode(std::string_view text) {
  // Width and height 0 keep one matrix cell per module, which the division in ov_QRCodePng relies
  // on. Any encoder failure becomes a single runtime_error that carries the text's byte count.
  try {
    // UTF-8 with its ECI marker, so that readers get accented text back
    // exactly rather than guessing a legacy code page.
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
        .setEncoding(ZXing::CharacterSet::UTF8)
        .setMargin(kQuietZoneModules)
        .encode(std::string(text), 0, 0);
  } catch (const std::exception& e) {
    throw std::runtime_error("The QR code cannot hold this text (" + std::to_string(text.size()) +
                             " bytes): " + e.what());
  }
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// An 8-bit grey PNG of the rows.
std::string writePng(const std::vector<std::vector<std::uint8_t>>& rows, int width) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("PNG: out of memory");
  png_infop info = png_create_info_struct(png);
  // Frees the write struct on every exit, the throws below included; the info struct is freed
  // separately on each path.
  std::unique_ptr<png_structp, void (*)(png_structp*)> guard(&png, [](png_structp* p) {
    png_infop i = nullptr;
    png_destroy_write_struct(p, &i);
  });
  if (!info) throw std::runtime_error("PNG: out of memory");
  std::string out;
  std::vector<png_bytep> pointers;
  for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  // libpng reports write errors by jumping back here, and this branch turns them into an
  // exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_info_struct(png, &info);
    throw std::runtime_error("PNG: the picture could not be written");
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_info_struct(png, &info);
  return out;
}

}  // namespace

std::string ov_QRCodePng(std::string_view pText) {
  const ZXing::BitMatrix matrix = encode(pText);
  const int modules = matrix.width();
  const int side = modules * kPixelsPerModule;
  std::vector<std::vector<std::uint8_t>> rows(static_cast<size_t>(side),
                                              std::vector<std::uint8_t>(static_cast<size_t>(side)));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      rows[static_cast<size_t>(y)][static_cast<size_t>(x)] =
          matrix.get(x / kPixelsPerModule, y / kPixelsPerModule) ? 0 : 255;
  return writePng(rows, side);
}

void ov_QRCode(ui::Component* pImg, std::string_view pUrl, ui::Component* pForm) {
  if (!pImg) return;
  ui::Image* target = nullptr;
  if (pImg->ClassName() == "TUniImage")
    target = dynamic_cast<ui::Image*>(pImg);
  else
    target = dynamic_cast<ui::Image*>(ov_FindControl("ovQrCode_" + pImg->Name, pForm));
  if (!target) return;
  target->LoadFromBytes(ov_QRCodePng(pUrl), "image/png");
}

}  // namespace toolkit
