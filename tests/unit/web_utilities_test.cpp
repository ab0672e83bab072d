// The web utility routines: field type tests, HTML colours in both
// directions, the text filters, word capitalisation, classes found by the end
// of their name, combo boxes filled from a folder, and PNG pictures written
// as JPEG files.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/WebUtilities.h"
#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace {

namespace fs = std::filesystem;
using data::FieldType;
using Strings = std::vector<std::string>;

// ---- field types ----

TEST(WebUtilTypes, EveryFieldTypeFallsInTheRightTests) {
  struct Case {
    FieldType type;
    bool isInt, isFloat, isNumber, isString, isDateTime;
  } cases[] = {
      {FieldType::ftUnknown, false, false, false, false, false},
      {FieldType::ftString, false, false, false, true, false},
      {FieldType::ftWideString, false, false, false, true, false},
      {FieldType::ftSmallint, true, false, true, false, false},
      {FieldType::ftInteger, true, false, true, false, false},
      {FieldType::ftWord, false, false, true, false, false},  // a number, but not an "int"
      {FieldType::ftLargeint, true, false, true, false, false},
      {FieldType::ftAutoInc, true, false, true, false, false},
      {FieldType::ftBoolean, false, false, false, false, false},
      {FieldType::ftFloat, false, true, true, false, false},
      {FieldType::ftSingle, false, true, true, false, false},
      {FieldType::ftCurrency, false, true, true, false, false},
      {FieldType::ftBCD, false, true, true, false, false},
      {FieldType::ftFMTBcd, false, true, true, false, false},
      {FieldType::ftDate, false, false, false, false, true},
      {FieldType::ftTime, false, false, false, false, true},
      {FieldType::ftDateTime, false, false, false, false, true},
      {FieldType::ftTimeStamp, false, false, false, false, true},
      {FieldType::ftMemo, false, false, false, true, false},
      {FieldType::ftWideMemo, false, false, false, true, false},
      {FieldType::ftBlob, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the type's name on every failure inside this pass, so a wrong flag points
    // at its enum value without a message on each check.
    SCOPED_TRACE(std::string(data::FieldTypeName(c.type)));
    EXPECT_EQ(core::DataTypeIsInt(c.type), c.isInt);
    EXPECT_EQ(core::DataTypeIsFloat(c.type), c.isFloat);
    EXPECT_EQ(core::DataTypeIsNumber(c.type), c.isNumber);
    EXPECT_EQ(core::DataTypeIsString(c.type), c.isString);
    EXPECT_EQ(core::DataTypeIsDateTime(c.type), c.isDateTime);
  }
}

// The string tests match whole lowercase names only: "bigint" and "fttimestampoffset" count
// although no enum case above has them, while "ftInteger", "FTSTRING", a leading space and the
// empty string fall in no group.
TEST(WebUtilTypes, TypeNamesAreComparedExactlyInLowerCase) {
  struct Case {
    const char* name;
    bool isNumber, isString, isDateTime;
  } cases[] = {
      {"ftinteger", true, false, false},    {"ftautoinc", true, false, false},
      {"ftbcd", true, false, false},        {"ftfmtbcd", true, false, false},
      {"ftfloat", true, false, false},      {"ftcurrency", true, false, false},
      {"ftlargeint", true, false, false},   {"ftsmallint", true, false, false},
      {"bigint", true, false, false},       {"ftsingle", true, false, false},
      {"ftword", true, false, false},       {"ftstring", false, true, false},
      {"ftwidestring", false, true, false}, {"ftmemo", false, true, false},
      {"ftwidememo", false, true, false},   {"ftdate", false, false, true},
      {"fttime", false, false, true},       {"ftdatetime", false, false, true},
      {"fttimestamp", false, false, true},  {"fttimestampoffset", false, false, true},
      {"ftInteger", false, false, false},   {"FTSTRING", false, false, false},
      {" ftdate", false, false, false},     {"ftboolean", false, false, false},
      {"ftlongword", false, false, false},  {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::DataTypeStrIsNumber(c.name), c.isNumber);
    EXPECT_EQ(core::DataTypeStrIsString(c.name), c.isString);
    EXPECT_EQ(core::DataTypeStrIsDateTime(c.name), c.isDateTime);
  }
}

// ---- colours ----

constexpr base::Color kDefault = 0x123456;

// ov_HtmlToColor swaps the outer byte pairs of "#RRGGBB": "#336699" gives 0x996633. A text without
// "#" always yields clNone, whatever the default. A "#" text with a non-hex digit or too few
// characters gives the default passed in.
TEST(WebUtilColors, HtmlTextToColour) {
  struct Case {
    const char* html;
    base::Color expected;
  } cases[] = {
      {"#FF0000", 0x0000FF},  // pure red is $0000FF
      {"#00FF00", 0x00FF00},
      {"#0000ff", 0xFF0000},
      {"#336699", 0x996633},
      {"#000000", 0x000000},
      // Without "#": the no-colour value, never the default.
      {"clRed", base::clNone},
      {"FF0000", base::clNone},
      {"", base::clNone},
      {" #FF0000", base::clNone},
      // "#" texts that are not colours: the default.
      {"#GG0000", kDefault},
      {"#FF00ZZ", kDefault},
      {"#", kDefault},
      {"# FF000", kDefault},
      // A short text gives fewer digits: "$" + "" + "F" + "FF".
      {"#FFF", 0xFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::ov_HtmlToColor(c.html, kDefault), c.expected) << '"' << c.html << '"';
}

// ColorToHtml reverses the pairs again, so 0x123456 becomes "#563412", and it writes uppercase hex
// digits.
TEST(WebUtilColors, ColourToHtmlText) {
  struct Case {
    base::Color color;
    const char* html;
  } cases[] = {
      {0x00FF00, "#00FF00"},
      {0x0000FF, "#FF0000"},
      {0xFF0000, "#0000FF"},
      {0x123456, "#563412"},
      {0x0000AB, "#AB0000"},
      {0, "#000000"},
      // Eight digits ("1FFFFFFF"): the same rearrangement, meaningless.
      {base::clNone, "#FFFF1F"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::ColorToHtml(c.color), c.html) << c.color;

  // Round trips hold only for uppercase texts: "#0000ff" above would come back as "#0000FF".
  for (const char* html : {"#FF0000", "#00FF00", "#0000FF", "#A1B2C3", "#FFFFFF"})
    EXPECT_EQ(core::ColorToHtml(core::ov_HtmlToColor(html, kDefault)), html);
}

// GetWebColor accepts three forms: colour names in any case, "$" hex in $00BBGGRR order, and plain
// decimals, where "255" is 0x0000FF and thus red. Anything else, including "#" texts, gives the
// default, black when none is passed.
TEST(WebUtilColors, ColourNamesAndTextsToHtml) {
  struct Case {
    const char* name;
    const char* html;
  } cases[] = {
      {"clWhite", "#FFFFFF"},
      {"clwhite", "#FFFFFF"},  // names ignore case
      {"clRed", "#FF0000"},
      {"clNavy", "#000080"},
      {"$00FF0000", "#0000FF"},  // $00BBGGRR
      {"$0045D6", "#D64500"},
      {"255", "#FF0000"},
      // Not a colour: the default instead of an error.
      {"clNotAColour", "#000000"},
      {"", "#000000"},
      {"#FFFFFF", "#000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::GetWebColor(c.name), c.html) << c.name;
  // The second argument is used only when the text is no colour; "clBlack" stays black.
  EXPECT_EQ(core::GetWebColor("bogus", 0xFFFFFF), "#FFFFFF");
  EXPECT_EQ(core::GetWebColor("clBlack", 0xFFFFFF), "#000000");
}

// ---- text filters ----

TEST(WebUtilText, Filters) {
  // CR and LF each become one space, so a "\r\n" pair leaves two spaces rather than one.
  EXPECT_EQ(core::RemoveLineBreaks("line one\r\nline two"), "line one  line two");
  EXPECT_EQ(core::RemoveLineBreaks("a\nb\rc"), "a b c");
  EXPECT_EQ(core::RemoveLineBreaks("\r\n"), "  ");

  // Only ASCII digits survive; a superscript "²" is dropped like any other character.
  EXPECT_EQ(core::ReturnNumbers("12.345.678/0001-90"), "12345678000190");
  EXPECT_EQ(core::ReturnNumbers("(11) 9 8765-4321 ²"), "11987654321");
  EXPECT_EQ(core::ReturnNumbers("abc"), "");

  // Only ASCII letters survive: the "ã" of "São" goes along with spaces, digits, "-" and "_".
  EXPECT_EQ(core::ReturnLetters("São Paulo 2"), "SoPaulo");
  EXPECT_EQ(core::ReturnLetters("A-z_0"), "Az");

  // Each listed punctuation mark is deleted outright, not replaced by a space.
  EXPECT_EQ(core::StrTokenClear("a-b.c,d:e;f<g>h/i|j\\k(l)m[n]o{p}q_r#s"), "abcdefghijklmnopqrs");
  // "!", "*", spaces and accented letters are outside the deleted set and pass unchanged.
  EXPECT_EQ(core::StrTokenClear("keep this! *ok* ção"), "keep this! *ok* ção");
}

// "&", "º" and "ª" always become "_". The listed accented letters become one "_" each only when
// removeAccents is set, so 28 letters give 28 underscores. "è" and "ñ" stay in either mode.
TEST(WebUtilText, SqlNames) {
  struct Case {
    const char* text;
    bool removeAccents;
    const char* expected;
  } cases[] = {
      {"Código & Cia", true, "C_digo _ Cia"},
      {"Código & Cia", false, "Código _ Cia"},
      {"1º 2ª", false, "1_ 2_"},
      {"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ", true, "____________________________"},
      {"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ", false, "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ"},
      {"èñ plain_name", true, "èñ plain_name"},  // not in the set
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::StrTokenClearSql(c.text, c.removeAccents), c.expected) << c.text;
}

// A letter is capitalised at the start or after a space, "(", ")" or "[", but not after "-" or
// "."; the rest is lowercased, accented capitals included, and leading spaces are kept.
TEST(WebUtilText, Capitalise) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"MENU (ADMIN) [x]", "Menu (Admin) [X]"},
      {"CONFIGURAÇÕES DO SISTEMA", "Configurações Do Sistema"},
      {"érico ávila", "Érico Ávila"},
      {"a-b c.d", "A-b C.d"},
      {"(x)(y)[z]", "(X)(Y)[Z]"},
      {"  two", "  Two"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(core::ov_StrCaptalize(c.text), c.expected) << c.text;

  // Only the first 255 characters are walked for capitals.
  std::string words;
  // 150 copies of "w " make 300 characters with words at even indexes. Index 254 is inside the
  // first 255 and gets its capital; index 256 is past them and stays lowercase.
  for (int i = 0; i < 150; ++i) words += "w ";
  const std::string result = core::ov_StrCaptalize(words);
  ASSERT_EQ(result.size(), 300u);
  EXPECT_EQ(result[0], 'W');
  EXPECT_EQ(result[254], 'W');
  EXPECT_EQ(result[256], 'w');
}

// strTokenCount counts "a;b;" as two, so a trailing separator adds no empty token.
TEST(WebUtilText, TokenRoutinesAreTheStringUtilities) {
  std::string s = "a;b";
  EXPECT_EQ(core::strToken(s, U';'), "a");
  EXPECT_EQ(core::strTokenCount("a;b;", U';'), 2);
  EXPECT_EQ(core::varIIF(false, "x", "y"), "y");
}

// ---- classes ----

const ui::ClassInfo& probeClientesClass() {
  // The static builds the class info once, so registration and each comparison below see the same
  // address.
  static const ui::ClassInfo info =
      ui::ClassBuilder<ui::Form>("TFRMCADWEBUTILPROBECLIENTES", &ui::Form::staticClassInfo())
          .build();
  return info;
}

// FindAnyClass ignores case and matches only a registered name that equals or ends with the text.
// A beginning, a middle part, an extra leading character or the empty string returns nullptr.
TEST(WebUtilClasses, FoundByTheEndOfTheirName) {
  ui::registerPlatformClasses();
  ui::RegisterClass(probeClientesClass());
  struct Case {
    const char* name;
    const ui::ClassInfo* expected;
  } cases[] = {
      {"TFRMCADWEBUTILPROBECLIENTES", &probeClientesClass()},
      {"tfrmcadwebutilprobeclientes", &probeClientesClass()},  // case ignored
      {"WebUtilProbeClientes", &probeClientesClass()},
      {"TFRMCADWEBUTILPROBE", nullptr},  // a beginning
      {"WEBUTILPROBE", nullptr},         // the middle
      {"xTFRMCADWEBUTILPROBECLIENTES", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(core::FindAnyClass(c.name), c.expected) << c.name;
}

// ---- files ----

class ScratchFolder {
 public:
  // The random suffix keeps one run's files out of another's folder.
  ScratchFolder() : path_(fs::temp_directory_path() / ("ov-webutil-" + base::randomHex(6))) {
    fs::create_directories(path_);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Each pattern is matched without regard to case. Its matches are listed in case-insensitive name
// order, in the order the patterns first appear, and a repeated pattern is searched once. A
// trailing ";" adds nothing.
TEST(WebUtilFiles, ComboBoxListsTheFilesOfEachPatternOnce) {
  ScratchFolder dir;
  for (const char* name : {"spin.gif", "Dots.GIF", "bar.svg", "c.svg", "notes.txt", "noext"})
    std::ofstream(dir.path() / name) << "x";
  // A directory whose name fits "*.gif" is listed too.
  fs::create_directory(dir.path() / "folder.gif");  // entries of any kind count
  std::ofstream(dir.path().parent_path() / ("outside-" + dir.path().filename().string() + ".gif"))
      << "x";

  struct Case {
    const char* patterns;
    Strings expected;
  } cases[] = {
      {"*.gif;*.svg;", {"Dots.GIF", "folder.gif", "spin.gif", "bar.svg", "c.svg"}},
      {"*.svg;*.gif", {"bar.svg", "c.svg", "Dots.GIF", "folder.gif", "spin.gif"}},
      {"*.gif;*.gif", {"Dots.GIF", "folder.gif", "spin.gif"}},  // searched once
      {"*.svg;*.gif;*.svg;", {"bar.svg", "c.svg", "Dots.GIF", "folder.gif", "spin.gif"}},
      {"?.svg", {"c.svg"}},
      {"*.*", {"bar.svg", "c.svg", "Dots.GIF", "folder.gif", "noext", "notes.txt", "spin.gif"}},
      {"no*", {"noext", "notes.txt"}},
      {"*.png", {}},
      {"../*.gif", {}},  // patterns never leave the folder
      {"", {}},
  };
  // Each case starts from a stale selected item, to show the list is replaced. The first file
  // becomes selected and shown, or nothing is when there are no matches.
  for (const Case& c : cases) {
    ui::ComboBox cbx(nullptr);
    cbx.Items = {"stale"};
    cbx.ItemIndex = 0;
    core::ov_ComboBoxGetFiles(cbx, dir.path().string(), c.patterns);
    EXPECT_EQ(cbx.Items, c.expected) << c.patterns;
    EXPECT_EQ(cbx.ItemIndex, c.expected.empty() ? -1 : 0) << c.patterns;
    EXPECT_EQ(cbx.Text, c.expected.empty() ? "" : c.expected.front()) << c.patterns;
  }
  // ScratchFolder removes only its own folder, so the file beside it is deleted here.
  fs::remove(dir.path().parent_path() / ("outside-" + dir.path().filename().string() + ".gif"));

  // A folder that does not exist empties the list instead of failing.
  ui::ComboBox missing(nullptr);
  missing.Items = {"stale"};
  core::ov_ComboBoxGetFiles(missing, (dir.path() / "nothing-here").string(), "*.gif;");
  EXPECT_TRUE(missing.Items.empty());
  EXPECT_EQ(missing.ItemIndex, -1);
}

// ---- pictures ----

struct Rgb {
  int r, g, b;
};

// A 16 x 8 PNG: left half opaque red, right half fully transparent.
void writeTestPng(const fs::path& path) {
  // The buffer is zero-filled, so the right half is transparent black; the left half gets red and
  // alpha of 255.
  constexpr int kWidth = 16, kHeight = 8;
  std::vector<unsigned char> rgba(kWidth * kHeight * 4, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth / 2; ++x) {
      unsigned char* p = &rgba[(y * kWidth + x) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  // libpng's simplified API needs a zeroed image with its version set; a row stride of 0 lets it
  // derive packed rows from width and format.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
      << image.message;
}

// Pixels are packed three bytes each by rows, so at(13, 4) in a 16-wide picture reads from byte
// (4*16+13)*3 = 231.
struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const {
    const unsigned char* p = &rgb[(y * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Decoded readJpeg(const fs::path& path) {
  Decoded out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // An unopened file leaves both sizes at 0, so the size asserts fail instead of reading nothing.
  if (!file) return out;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // Asking for RGB output makes every row three bytes per pixel, matching the buffer's layout.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each scanline is read straight into its place, at output_scanline times the row width.
    JSAMPROW row = &out.rgb[static_cast<size_t>(cinfo.output_scanline) * out.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return out;
}

// Quality 0 and 1000 lie outside the usual 0–100 range yet must still give a 16 × 8 JPEG. The
// transparent half must come out near white, not the black its zeroed pixels hold, so transparency
// is laid over white.
TEST(WebUtilPictures, PngBecomesJpegOfTheSameSizeOnWhite) {
  ScratchFolder dir;
  const fs::path png = dir.path() / "logo.png";
  writeTestPng(png);
  for (int quality : {90, 1, 0, 100, 1000}) {
    SCOPED_TRACE(quality);
    const fs::path jpg = dir.path() / ("logo-" + std::to_string(quality) + ".jpg");
    core::ov_ConvertPNGToJPG(png.string(), jpg.string(), quality);
    Decoded picture = readJpeg(jpg);
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 8);
    // At qualities 1 and 0 only the size is checked; colour checks run at 90, 100 and 1000.
    if (quality < 90) continue;  // colours are only close at a good quality
    Rgb red = picture.at(2, 4), white = picture.at(13, 4);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    EXPECT_LT(red.b, 60);
    EXPECT_GT(white.r, 230);
    EXPECT_GT(white.g, 230);
    EXPECT_GT(white.b, 230);
  }
  // A higher quality keeps more, so it takes more bytes.
  EXPECT_GT(fs::file_size(dir.path() / "logo-100.jpg"), fs::file_size(dir.path() / "logo-1.jpg"));
}

// A missing source, a file that is not a PNG and a destination folder that does not exist each
// throw std::runtime_error.
TEST(WebUtilPictures, UnreadableSourceOrDestinationFails) {
  ScratchFolder dir;
  const fs::path png = dir.path() / "logo.png";
  writeTestPng(png);
  const fs::path notPng = dir.path() / "text.png";
  std::ofstream(notPng) << "not a picture";

  EXPECT_THROW(core::ov_ConvertPNGToJPG((dir.path() / "missing.png").string(),
                                        (dir.path() / "a.jpg").string(), 90),
               std::runtime_error);
  EXPECT_THROW(core::ov_ConvertPNGToJPG(notPng.string(), (dir.path() / "b.jpg").string(), 90),
               std::runtime_error);
  EXPECT_THROW(
      core::ov_ConvertPNGToJPG(png.string(), (dir.path() / "no-folder" / "c.jpg").string(), 90),
      std::runtime_error);
  // No JPEG is left behind when the source could not be read.
  EXPECT_FALSE(fs::exists(dir.path() / "a.jpg"));
  EXPECT_FALSE(fs::exists(dir.path() / "b.jpg"));
}

}  // namespace
