// Reading back the workbooks the exporter writes: one member of a zip
// archive (stored or deflated), found through the central directory and
// inflated with zlib. For the export tests and the export benchmark.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exporttest {

// A little-endian number of 1 to 4 bytes at `at`.
inline std::uint32_t le(std::string_view s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s.at(at + k));
  return v;
}

// One member of a zip archive (stored or deflated), or nothing.
inline std::optional<std::string> unzip(std::string_view zip, std::string_view member) {
  std::size_t eocd = zip.size() < 22 ? zip.npos : zip.size() - 22;
  while (eocd != zip.npos && le(zip, eocd, 4) != 0x06054b50) eocd = eocd == 0 ? zip.npos : eocd - 1;
  if (eocd == zip.npos) return std::nullopt;
  const std::uint32_t entries = le(zip, eocd + 10, 2);
  std::size_t at = le(zip, eocd + 16, 4);
  for (std::uint32_t e = 0; e < entries; ++e) {
    if (le(zip, at, 4) != 0x02014b50) return std::nullopt;
    const std::uint32_t method = le(zip, at + 10, 2), packed = le(zip, at + 20, 4),
                        size = le(zip, at + 24, 4), nameLen = le(zip, at + 28, 2),
                        extraLen = le(zip, at + 30, 2), commentLen = le(zip, at + 32, 2),
                        local = le(zip, at + 42, 4);
    const std::string_view name = zip.substr(at + 46, nameLen);
    at += 46 + nameLen + extraLen + commentLen;
    if (name != member) continue;
    if (le(zip, local, 4) != 0x04034b50) return std::nullopt;
    const std::size_t data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
    const std::string_view in = zip.substr(data, packed);
    if (method == 0) return std::string(in);
    if (method != 8) return std::nullopt;
    std::string out(size, '\0');
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || zs.total_out != size) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace exporttest
