/*
 * Checks an uploaded user photo in stages, each costlier than the one before: first the file size,
 * then the width and height read from the PNG header bytes, then a full libpng decode into an RGBA
 * buffer. The decode runs only while it holds one of a process-wide semaphore's turns, which caps
 * how many decodes run at once. A photo that passes is stored under a name built from the user's
 * code, not the uploaded name.
 */
#include "records/screens/UserPhoto.h"

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/FileUpload.h"

namespace records {

namespace {

// Owns a libpng simplified-API image. The version must be set before any read, and png_image_free
// in the destructor releases whatever a begin_read left behind, on every return path of the check.
struct PngReader {
  png_image image{};
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

// The picture's width and height as its header (the IHDR chunk, first
// after the signature) gives them; nullopt when the bytes do not start so.
std::optional<std::pair<std::uint32_t, std::uint32_t>> headerSize(std::string_view bytes) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // The input must hold the fixed 16-byte start plus the two 4-byte size fields; shorter input
  // counts as not a PNG.
  if (bytes.size() < kSignature.size() + 8 || !bytes.starts_with(kSignature)) return std::nullopt;
  auto number = [&](size_t at) {
    std::uint32_t n = 0;
    // Big-endian: the four bytes are read most significant first.
    for (size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
    return n;
  };
  return std::pair{number(kSignature.size()), number(kSignature.size() + 4)};
}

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
  // Reading to the end sets eof along with fail; fail without eof means a real read error.
  if (!in.eof() && in.fail()) return "A foto não pôde ser lida.";

  const auto picture = headerSize(bytes);
  if (!picture) return "A foto deve ser uma imagem PNG.";
  if (picture->first == 0 || picture->second == 0 || picture->first > kUserPhotoMaxSide ||
      picture->second > kUserPhotoMaxSide)
    return "A foto pode ter no máximo " + std::to_string(kUserPhotoMaxSide) +
           " pixels de largura e de altura.";

  // The whole picture is decoded: a file that only starts like a PNG is
  // refused too.
  PngReader png;
  // libpng's own header read must agree with the sizes parsed by hand, or the file is refused.
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) ||
      png.image.width != picture->first || png.image.height != picture->second)
    return "A foto deve ser uma imagem PNG.";
  png.image.format = PNG_FORMAT_RGBA;
  auto& turns = ov_UserPhotoDecodeTurns();
  // The turn is taken only after the cheap checks. Turn's destructor gives it back on either
  // return below.
  turns.acquire();
  struct Turn {
    std::counting_semaphore<kUserPhotoDecodesAtOnce>& turns;
    ~Turn() { turns.release(); }
  } turn{turns};
  // With the side limit this is at most 2048 x 2048 x 4 bytes, which is 16 MB.
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, pixels.data(), 0, nullptr))
    return "A foto deve ser uma imagem PNG.";
  return {};
}

std::counting_semaphore<kUserPhotoDecodesAtOnce>& ov_UserPhotoDecodeTurns() {
  // A function-local static: it is made on first use and shared by every check in the process.
  static std::counting_semaphore<kUserPhotoDecodesAtOnce> turns(kUserPhotoDecodesAtOnce);
  return turns;
}

std::string ov_UserPhotoName(long long pCode) {
  // Code 42 gives user_42.png, whatever name the upload carried.
  return "user_" + std::to_string(pCode) + ".png";
}

std::filesystem::path ov_StoreUserPhoto(const std::filesystem::path& pUpload,
                                        const std::filesystem::path& pFolder, long long pCode) {
  // Creates pFolder and any missing parents before the file is moved in.
  std::filesystem::create_directories(pFolder);
  return ui::storeUploadedFile(pFolder, ov_UserPhotoName(pCode), pUpload, true);
}

}  // namespace records
