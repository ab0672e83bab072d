/*
 * Checks an uploaded user photo and stores it under a name built from the user code. The check
 * returns a Portuguese message when the file is unreadable, too large, not a PNG, or has a side of
 * zero or past the limit, and an empty string when the photo passes.
 */
#include "records/UserPhoto.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ui/FileUpload.h"

namespace records {

namespace {

// Holds a libpng simplified-API image so that png_image_free runs on every return path; copying is
// deleted so the image is freed only once.
struct PngReader {
  png_image image{};
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

}  // namespace

std::string ov_CheckUserPhoto(const std::filesystem::path& pFile) {
  std::error_code error;
  const auto size = std::filesystem::file_size(pFile, error);
  if (error) return "A foto não pôde ser lida.";
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (static_cast<long long>(size) > kUserPhotoMaxBytes)
    return "A foto é maior que " + ui::humanSize(kUserPhotoMaxBytes) + ".";
  std::ifstream in(pFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, so a failure without eof means the read broke off.
  if (!in.eof() && in.fail()) return "A foto não pôde ser lida.";

  // The whole picture is decoded: a file that only starts like a PNG is
  // refused too.
  PngReader png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
    return "A foto deve ser uma imagem PNG.";
  // The header gives the sides before any pixel buffer is allocated, so huge dimensions are
  // refused without allocating.
  if (png.image.width == 0 || png.image.height == 0 || png.image.width > kUserPhotoMaxSide ||
      png.image.height > kUserPhotoMaxSide)
    return "A foto pode ter no máximo " + std::to_string(kUserPhotoMaxSide) +
           " pixels de largura e de altura.";
  png.image.format = PNG_FORMAT_RGBA;
  // For RGBA this is width × height × 4 bytes; 100 × 50 pixels gives 20000.
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png.image));
  // A row stride of 0 lets libpng use the packed row width.
  if (!png_image_finish_read(&png.image, nullptr, pixels.data(), 0, nullptr))
    return "A foto deve ser uma imagem PNG.";
  return {};
}

std::string ov_UserPhotoName(long long pCode) {
  return "user_" + std::to_string(pCode) + ".png";
}

std::filesystem::path ov_StoreUserPhoto(const std::filesystem::path& pUpload,
                                        const std::filesystem::path& pFolder, long long pCode) {
  // Creates the folder and any missing parents before the upload is stored.
  std::filesystem::create_directories(pFolder);
  return ui::storeUploadedFile(pFolder, ov_UserPhotoName(pCode), pUpload, true);
}

}  // namespace records
