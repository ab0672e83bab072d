/*
 * Small helpers shared by the web screens: they classify field types by enum or by lower-case
 * name, convert colour values to and from HTML "#RRGGBB" texts, filter and case-map text, fill a
 * combo box with a folder's files by wildcard patterns, and turn a PNG file into a JPEG file. The
 * picture conversion reads the PNG with libpng's simplified API into a white-backed RGB buffer,
 * and compressRgb then feeds that buffer to libjpeg. libjpeg's errors come back through
 * jpegErrorExit's longjmp into a JpegJob that outlives the jump. No helper keeps state between
 * calls.
 */
#include "core/WebUtilities.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "core/LatinCase.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

namespace core {

namespace {

using data::FieldType;

bool oneOf(FieldType t, std::initializer_list<FieldType> set) {
  return std::find(set.begin(), set.end(), t) != set.end();
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

// Case mapping of ASCII, Latin-1 and Latin Extended-A, which is what captions
// hold.
char32_t toUpper(char32_t c) {
  // ASCII and Latin-1 lower letters sit 0x20 above their upper ones (0xE9 é to 0xC9 É). 0xF7 is
  // the division sign and is left alone, and the upper letter of ÿ lies outside Latin-1 at U+0178.
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In a Latin Extended-A pair the upper letter is one below the lower one, so a lower letter
  // steps down by one.
  if (extendedAPair(c) == Pair::kLower) return c - 1;
  return c;
}

char32_t toLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  // Mirror of toUpper: 0xD7 is the multiplication sign and is left alone, and U+0178 maps back to
  // ÿ in Latin-1.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (extendedAPair(c) == Pair::kUpper) return c + 1;
  return c;
}

// Windows-style wildcard match of a file name, case ignored: "*" any run,
// "?" one character, and "*.*" everything (names without a dot included).
bool wildcardMatch(std::u32string_view pattern, std::u32string_view name) {
  // "*.*" would otherwise demand a dot, so it is widened to "*" so that names like "README" match
  // too.
  if (pattern == U"*.*") pattern = U"*";
  // star remembers the last "*" and resume the name position where it stood, so a mismatch retries
  // with the star taking one more character. "*.png" against "a.b.png" first tries the dot after
  // "a", fails at "b", then lets the star cover "a.b".
  size_t p = 0, n = 0, star = std::u32string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == U'?' || toLower(pattern[p]) == toLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// ---- PNG and JPEG ----

struct PngImage {
  png_image image{};
  // The simplified libpng API needs version set before a begin_read call. The destructor frees
  // what libpng allocated, also when a read throws.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back to compressRgb. Everything that changes after the jump point
// lives here, outside that function's frame, so nothing is lost by the jump.
struct JpegJob {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  // Holds the text jpegErrorExit formats; the caller reads it after compressRgb returns false.
  char message[JMSG_LENGTH_MAX]{};
};

extern "C" void jpegErrorExit(j_common_ptr info) {
  auto* job = static_cast<JpegJob*>(info->client_data);
  (*info->err->format_message)(info, job->message);
  // Returns to the setjmp in compressRgb with value 1; error_exit must never return into libjpeg.
  std::longjmp(job->jump, 1);
}

// Compresses rows of RGB pixels into a buffer that libjpeg allocates with
// malloc; the caller frees *out, also after a failure. Returns false with
// job.message set.
bool compressRgb(JpegJob& job, const unsigned char* rgb, JDIMENSION width, JDIMENSION height,
                 int quality, unsigned char** out, unsigned long* outSize) {
  // The error manager is installed before any call that can fail, so every libjpeg error reaches
  // jpegErrorExit.
  job.cinfo.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = jpegErrorExit;
  job.cinfo.client_data = &job;  // kept by jpeg_create_compress
  // setjmp gives 0 on the way in and 1 when jpegErrorExit jumps back. After a jump *out may
  // already point to a buffer that the caller frees.
  if (setjmp(job.jump)) {
    jpeg_destroy_compress(&job.cinfo);
    return false;
  }
  jpeg_create_compress(&job.cinfo);
  // jpeg_mem_dest grows a malloc'd buffer in *out and *outSize as data is written; *outSize is
  // final only after jpeg_finish_compress.
  jpeg_mem_dest(&job.cinfo, out, outSize);
  job.cinfo.image_width = width;
  job.cinfo.image_height = height;
  job.cinfo.input_components = 3;
  job.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job.cinfo);
  // TRUE limits the quantization tables to baseline JPEG values.
  jpeg_set_quality(&job.cinfo, quality, TRUE);
  jpeg_start_compress(&job.cinfo, TRUE);
  // Rows are packed tightly at 3 bytes per pixel with no padding, as the PNG read with row stride
  // 0 produced them; a 10-pixel row is 30 bytes.
  const size_t stride = static_cast<size_t>(width) * 3;
  while (job.cinfo.next_scanline < job.cinfo.image_height) {
    // libjpeg takes rows as non-const pointers but only reads them.
    JSAMPROW row = const_cast<unsigned char*>(rgb + stride * job.cinfo.next_scanline);
    jpeg_write_scanlines(&job.cinfo, &row, 1);
  }
  jpeg_finish_compress(&job.cinfo);
  jpeg_destroy_compress(&job.cinfo);
  return true;
}

// Deleter for the buffer that libjpeg's memory destination allocated with malloc.
struct MallocFree {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

// ---- field types ----

bool DataTypeIsInt(FieldType pDtype) {
  // Only the whole-number kinds count here; ftWord counts as a number in DataTypeIsNumber but not
  // as an integer here.
  return oneOf(pDtype, {FieldType::ftSmallint, FieldType::ftInteger, FieldType::ftAutoInc,
                        FieldType::ftLargeint});
}

bool DataTypeIsFloat(FieldType pDtype) {
  return oneOf(pDtype, {FieldType::ftFloat, FieldType::ftCurrency, FieldType::ftBCD,
                        FieldType::ftFMTBcd, FieldType::ftSingle});
}

bool DataTypeIsNumber(FieldType pDtype) {
  return oneOf(
      pDtype, {FieldType::ftSmallint, FieldType::ftInteger, FieldType::ftWord, FieldType::ftFloat,
               FieldType::ftCurrency, FieldType::ftBCD, FieldType::ftAutoInc, FieldType::ftLargeint,
               FieldType::ftFMTBcd, FieldType::ftSingle});
}

bool DataTypeIsString(FieldType pDtype) {
  return oneOf(pDtype, {FieldType::ftString, FieldType::ftMemo, FieldType::ftWideString,
                        FieldType::ftWideMemo});
}

bool DataTypeIsDateTime(FieldType pDtype) {
  return oneOf(pDtype, {FieldType::ftDate, FieldType::ftTime, FieldType::ftDateTime,
                        FieldType::ftTimeStamp});
}

// Exact, case-sensitive match on lower-case names, the plain "bigint" included, so "ftInteger"
// gives false.
bool DataTypeStrIsNumber(std::string_view pDtype) {
  return oneOf(pDtype, {"ftinteger", "ftautoinc", "ftbcd", "ftfmtbcd", "ftfloat", "ftcurrency",
                        "ftlargeint", "ftsmallint", "bigint", "ftsingle", "ftword"});
}

bool DataTypeStrIsString(std::string_view pDtype) {
  return oneOf(pDtype, {"ftstring", "ftwidestring", "ftmemo", "ftwidememo"});
}

// Includes "fttimestampoffset", which has no counterpart in the enum test DataTypeIsDateTime.
bool DataTypeStrIsDateTime(std::string_view pDtype) {
  return oneOf(pDtype, {"ftdate", "fttime", "ftdatetime", "fttimestamp", "fttimestampoffset"});
}

// ---- colours ----

base::Color ov_HtmlToColor(std::string_view s, base::Color aDefault) {
  // Only a text that starts with '#' is read; any other text, the empty one included, yields
  // clNone.
  if (s.empty() || s.front() != '#') return base::clNone;
  // Characters 6-7, 4-5 and 2-3 (blue, green, red) as a colour text; a short
  // text simply gives fewer digits.
  auto digitsAt = [&](size_t from) {
    return from < s.size() ? s.substr(from, 2) : std::string_view();
  };
  std::string text = "$";
  // Reorders "#RRGGBB" into the "$"-prefixed text passed to base::colorFromName: "#FF8000" becomes
  // "$0080FF".
  text.append(digitsAt(5)).append(digitsAt(3)).append(digitsAt(1));
  std::optional<base::Color> value = base::colorFromName(text);
  // A text that colorFromName cannot read gives aDefault.
  return value ? *value : aDefault;
}

std::string ColorToHtml(base::Color Clr) {
  // The colour as the 32-bit value it is stored in, at least six digits.
  char digits[16];
  // A value of 0x0080FF prints "0080FF"; the digit pairs are then taken last to first, giving
  // "#FF8000", the reverse of ov_HtmlToColor.
  std::snprintf(digits, sizeof digits, "%06X",
                static_cast<unsigned>(static_cast<std::uint32_t>(Clr)));
  std::string_view d(digits);
  std::string html = "#";
  html.append(d.substr(4, 2)).append(d.substr(2, 2)).append(d.substr(0, 2));
  return html;
}

std::string GetWebColor(std::string_view pColor, base::Color aDefault) {
  // An unknown colour name falls back to aDefault before the conversion, so the result is always a
  // "#" text.
  std::optional<base::Color> value = base::colorFromName(pColor);
  return ColorToHtml(value ? *value : aDefault);
}

// ---- text filters ----

std::string RemoveLineBreaks(std::string_view InputText) {
  // Each CR and LF becomes one space, so "a\r\nb" gives "a  b" with two spaces and the length
  // stays the same.
  std::string out(InputText);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// Keeps ASCII digits only: "(11) 9876-5432" gives "1198765432".
std::string ReturnNumbers(std::string_view pText) {
  std::string out;
  for (char c : pText)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// ASCII letters only; the bytes of UTF-8 letters are dropped, so "Ação1" gives "Ao".
std::string ReturnLetters(std::string_view pText) {
  std::string out;
  for (char c : pText)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  return out;
}

std::string StrTokenClear(std::string_view pText) {
  // Every byte in this set is dropped: "12.345-6/78" gives "12345678".
  constexpr std::string_view kGone = "-.,:;<>/|\\()[]{}_#";
  std::string out;
  for (char c : pText)
    if (kGone.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

std::string StrTokenClearSql(std::string_view pText, bool pRemoveAccents) {
  constexpr std::u32string_view kAlways = U"&ºª";
  constexpr std::u32string_view kAccents = U"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ";
  // Works on code points, so each accented letter becomes one '_' rather than one per UTF-8 byte.
  // With accents removed, "Café & Cia" gives "Caf_ _ Cia".
  std::u32string text = base::toU32(pText);
  for (char32_t& c : text)
    if (kAlways.find(c) != std::u32string_view::npos ||
        (pRemoveAccents && kAccents.find(c) != std::u32string_view::npos))
      c = U'_';
  return base::toUtf8(text);
}

std::string ov_StrCaptalize(std::string_view pStr) {
  // Word starts are looked for only among the first 255 characters; later characters stay lower
  // case.
  constexpr size_t kWalked = 255;
  std::u32string text = base::toU32(pStr);
  for (char32_t& c : text) c = toLower(c);
  for (size_t i = 0; i < text.size() && i < kWalked; ++i) {
    // A word starts at the beginning or after a space or bracket: "JOÃO DA SILVA (JR)" gives "João
    // Da Silva (Jr)", while "ana-maria" gives "Ana-maria".
    const bool startsWord =
        i == 0 || std::u32string_view(U" ()[]").find(text[i - 1]) != std::u32string_view::npos;
    if (startsWord) text[i] = toUpper(text[i]);
  }
  return base::toUtf8(text);
}

// ---- classes, files, pictures ----

const ui::ClassInfo* FindAnyClass(std::string_view Name) {
  return ui::FindAnyClass(Name);
}

void ov_ComboBoxGetFiles(ui::ComboBox& pCbx, const std::string& pFolder,
                         std::string_view pFiletypes) {
  // The trailing ';' lets the loop below take every pattern, the last one included. An empty list
  // becomes ";", whose empty pattern matches no name.
  std::string list(pFiletypes);
  if (list.empty() || list.back() != ';') list.push_back(';');
  // The box is emptied and unselected first, so a folder that cannot be read or that has no
  // matching files leaves it blank.
  pCbx.Items.clear();
  pCbx.ItemIndex = -1;
  pCbx.Text.clear();

  // The folder's names once; each pattern then picks its own.
  std::vector<std::string> names;
  std::error_code ec;
  // A read error ends the scan through ec without throwing; subfolders are listed as names too.
  for (std::filesystem::directory_iterator it(pFolder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // The names are sorted once, by lower-cased name. Items follow the pattern order, so
  // "*.png;*.jpg" lists every PNG before any JPEG, each group in alphabetical order regardless of
  // case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return base::asciiLower(a) < base::asciiLower(b);
  });

  for (size_t semi; (semi = list.find(';')) != std::string::npos;) {
    std::string piece = list.substr(0, semi + 1);
    // The piece with its ';' is cut out of the list, which shortens the list each round until no
    // ';' is left.
    list = replaceAll(list, piece, "");
    piece.pop_back();
    std::u32string pattern = base::toU32(piece);
    for (const std::string& name : names)
      if (wildcardMatch(pattern, base::toU32(name))) pCbx.Items.push_back(name);
  }
  if (!pCbx.Items.empty()) {
    pCbx.ItemIndex = 0;
    pCbx.Text = pCbx.Items.front();
  }
}

void ov_ConvertPNGToJPG(const std::string& Source, const std::string& Dest, int Quality) {
  PngImage png;
  // Reading the header fails for a missing file or a file that is not a PNG; libpng's message goes
  // into the exception.
  if (!png_image_begin_read_from_file(&png.image, Source.c_str()))
    throw std::runtime_error("Cannot read the PNG picture \"" + Source +
                             "\": " + png.image.message);
  // Asking for RGB makes libpng expand palette and grey pixels and drop alpha, so the buffer holds
  // exactly 3 bytes per pixel.
  png.image.format = PNG_FORMAT_RGB;
  const JDIMENSION width = png.image.width, height = png.image.height;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  // Transparent pixels are laid over white, as on a page.
  png_color white{255, 255, 255};
  // Row stride 0 means packed rows, which matches compressRgb's stride; RGB output needs no
  // colormap.
  if (!png_image_finish_read(&png.image, &white, rgb.data(), 0, nullptr))
    throw std::runtime_error("Cannot read the PNG picture \"" + Source +
                             "\": " + png.image.message);

  unsigned char* raw = nullptr;
  unsigned long size = 0;
  // The job is created here and passed down, so the message formatted at a failure is still there
  // for the exception.
  auto job = std::make_unique<JpegJob>();
  const bool done =
      compressRgb(*job, rgb.data(), width, height, std::clamp(Quality, 1, 100), &raw, &size);
  // The buffer is wrapped before the failure test, so a partly written buffer is freed either way.
  std::unique_ptr<unsigned char, MallocFree> jpeg(raw);
  if (!done) throw std::runtime_error("Cannot make the JPEG picture: " + std::string(job->message));

  // The stream state is checked only after close, which catches a failed open, write or flush
  // alike.
  std::ofstream out(Dest, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(jpeg.get()), static_cast<std::streamsize>(size));
  out.close();
  if (!out) throw std::runtime_error("Cannot write the JPEG picture \"" + Dest + "\"");
}

}  // namespace core
