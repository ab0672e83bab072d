/*
 * Tests percent-decoding, the relative-path check and the static file server. Each StaticFilesTest
 * builds a fresh temporary tree: four served folders beside a configuration file, a database
 * folder, a company folder and an outside folder. StaticFiles is then built over that root with
 * the served-folder list and a MimeTable. The get helper wraps a path in a Request with optional
 * Accept-Encoding and If-None-Match headers and calls serve. The tests check statuses, types,
 * ETags, gzip bodies (inflated again with zlib), symlink containment and that changed files are
 * read again.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/MimeTypes.h"
#include "platform/http/StaticFiles.h"
#include "platform/http/Url.h"

namespace http {
namespace {

namespace fs = std::filesystem;

// Each case gives the input, whether '+' decodes to a blank, and the expected result; nullopt
// means refused: a lone or truncated escape, non-hex digits, or an encoded NUL byte.
TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
  struct Case {
    std::string in;
    bool plusIsBlank;
    std::optional<std::string> out;
  };
  const std::vector<Case> cases = {
      {"a%20b", false, "a b"},
      {"%41%4a%4A", false, "AJJ"},
      {"%C3%A3", false, "\xC3\xA3"},
      {"a+b", false, "a+b"},
      {"a+b%2B", true, "a b+"},
      {"css%2F..%2Fx", false, "css/../x"},  // decoded; the path check refuses it later
      {"", false, ""},
      {"%", false, std::nullopt},
      {"abc%4", false, std::nullopt},
      {"%zz", false, std::nullopt},
      {"%4g", false, std::nullopt},
      {"x%00y", false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(percentDecode(c.in, c.plusIsBlank), c.out) << '"' << c.in << '"';
}

TEST(SafeRelativePath, AcceptsOnlyPlainSegments) {
  EXPECT_EQ(safeRelativePath("css/a.css"), "css/a.css");
  EXPECT_EQ(safeRelativePath("vendor/lib/x.min.js"), "vendor/lib/x.min.js");
  // Refused inputs cover parent and current segments, empty segments (double or trailing slash,
  // empty input), a backslash separator and control bytes 0x01 and 0x7F.
  for (std::string_view refused :
       {"../x", "css/../x", "css/..", "..", "css//x", "css/./x", "./css/a.css", "css\\x", "css/",
        "", "css/a\x01.css", "css/a\x7F"})
    EXPECT_EQ(safeRelativePath(refused), std::nullopt) << '"' << refused << '"';
}

// A files folder as the server keeps it: served folders next to the
// configuration file, the database and a company folder.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus a per-process serial gives every test its own folder, so parallel
    // processes and successive tests never share files; remove_all then clears leftovers of an
    // earlier run with the same id.
    static int serial = 0;
    base_ = fs::temp_directory_path() /
            ("orventa-static-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(base_);
    root_ = base_ / "files";
    for (auto folder : {"css", "js", "images", "fonts", "database", "company"})
      fs::create_directories(root_ / folder);
    fs::create_directories(base_ / "outside");

    bigCss_.clear();
    // Forty rule lines make this stylesheet large enough to be compressed, unlike the one-line
    // site.css that the gzip test expects to go out plain.
    for (int i = 0; i < 40; ++i) bigCss_ += ".row" + std::to_string(i) + " { margin: 0 auto; }\n";
    std::string png = "\x89PNG";
    // Filled to 1000 bytes with a repeating byte pattern, so the image is binary and not text.
    for (int i = 0; png.size() < 1000; ++i) png.push_back(static_cast<char>(i * 37));

    write("css/site.css", "body { color: red; }\n");
    write("css/big.css", bigCss_);
    write("js/app.js", "console.log(1);\n");
    write("images/logo.png", png);
    write("fonts/a.woff2", "wOF2");
    write("ORVENTAPLISTO_cfg.ini", "[Server]\nadmin_user=boss\n");
    write("database/x.fdb", "data");
    write("company/x", "secret");
    std::ofstream(base_ / "outside" / "secret.txt") << "outside";

    // The woff2 type must be in the table before StaticFiles is built from it;
    // ServesAllowedFilesWithTheirType expects exactly this type.
    mime_.add("woff2", "application/font");
    // Only these four folders are served: the root's .ini file, database and company exist but
    // must be refused.
    files_.emplace(root_, std::vector<std::string>{"css", "js", "images", "fonts"}, mime_);
  }
  void TearDown() override {
    // StaticFiles is destroyed before its folder is removed; errors on removal are ignored so a
    // failed cleanup does not fail the test.
    files_.reset();
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  void write(const std::string& relative, const std::string& content) const {
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << content;
  }

  Response get(std::string_view path, std::string acceptEncoding = "", std::string ifNoneMatch = "",
               std::string method = "GET") const {
    Request request;
    request.method = std::move(method);
    // Headers are added only when given, so a default call sends neither.
    if (!acceptEncoding.empty()) request.headers.emplace_back("Accept-Encoding", acceptEncoding);
    if (!ifNoneMatch.empty()) request.headers.emplace_back("If-None-Match", ifNoneMatch);
    return files_->serve(request, path);
  }

  fs::path base_;
  fs::path root_;
  std::string bigCss_;
  MimeTable mime_;
  std::optional<StaticFiles> files_;
};

// Window bits 15 + 16 make zlib expect a gzip wrapper. Output is inflated in 4 KiB chunks while
// inflate reports progress. Anything but a clean stream end, including empty or truncated input,
// yields a marker string, so the following comparison fails visibly.
std::string gunzip(std::string_view packed) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return {};
  std::string out;
  char chunk[4096];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - zs.avail_out);
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string("<broken gzip>");
}

TEST_F(StaticFilesTest, ServesAllowedFilesWithTheirType) {
  struct Case {
    std::string path, type;
  };
  const std::vector<Case> cases = {
      {"css/site.css", "text/css; charset=utf-8"},
      {"js/app.js", "text/javascript; charset=utf-8"},
      {"images/logo.png", "image/png"},
      {"fonts/a.woff2", "application/font"},  // added to the table by the server module
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = get(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), c.type);
    EXPECT_FALSE(r.header("ETag").empty());
    std::ifstream in(root_ / c.path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(r.bodyText(), content);
  }
}

TEST_F(StaticFilesTest, RefusesWhatIsNotServed) {
  struct Case {
    std::string path;
    int status;
  };
  const std::vector<Case> cases = {
      {"ORVENTAPLISTO_cfg.ini", 403},
      {"database/x.fdb", 403},
      {"company/x", 403},
      {"css/../ORVENTAPLISTO_cfg.ini", 403},
      {"css", 403},
      {"css/missing.css", 404},
  };
  // A file that exists but is outside the served folders gets 403, as does a served folder itself;
  // only a missing file inside a served folder gets 404.
  for (const auto& c : cases) EXPECT_EQ(get(c.path).status, c.status) << c.path;

  // Any method but GET and HEAD gets 405, with the allowed ones in Allow.
  const auto post = get("css/site.css", "", "", "POST");
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.header("Allow"), "GET, HEAD");
}

TEST_F(StaticFilesTest, LinksMustStayInsideServedFolders) {
  struct Case {
    std::string link;
    fs::path target;
    std::string path;
    int status;
  };
  // A link inside a served folder is refused when it leads outside the root, to an unserved file
  // or into an unserved folder; a link from one served folder into another is followed.
  const std::vector<Case> cases = {
      {"css/out.txt", base_ / "outside" / "secret.txt", "css/out.txt", 403},
      {"css/outdir", base_ / "outside", "css/outdir/secret.txt", 403},
      {"css/cfg.ini", root_ / "ORVENTAPLISTO_cfg.ini", "css/cfg.ini", 403},
      {"css/co", root_ / "company", "css/co/x", 403},
      {"css/scripts", root_ / "js", "css/scripts/app.js", 200},
  };
  for (const auto& c : cases) {
    fs::create_symlink(c.target, root_ / c.link);
    EXPECT_EQ(get(c.path).status, c.status) << c.path;
  }
}

TEST_F(StaticFilesTest, MatchingEtagGivesNotModified) {
  const std::string etag(get("css/site.css").header("ETag"));
  ASSERT_FALSE(etag.empty());
  struct Case {
    std::string ifNoneMatch;
    int status;
  };
  const std::vector<Case> cases = {
      {etag, 304}, {"W/" + etag, 304}, {"\"other\", " + etag, 304}, {"*", 304}, {"\"other\"", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ifNoneMatch);
    const auto r = get("css/site.css", "", c.ifNoneMatch);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.header("ETag"), etag);
    if (c.status == 304) {
      EXPECT_TRUE(r.bodyText().empty());
    }
  }
}

TEST_F(StaticFilesTest, TextIsCompressedOnlyForBrowsersThatAcceptGzip) {
  struct Case {
    std::string path, acceptEncoding;
    bool gzip;
  };
  // Accept-Encoding is matched without regard to case ("GZIP"); an empty header and "identity"
  // both get the plain body.
  const std::vector<Case> cases = {
      {"css/big.css", "gzip, deflate, br", true},
      {"css/big.css", "GZIP", true},
      {"css/big.css", "", false},
      {"css/big.css", "identity", false},
      {"css/site.css", "gzip", false},     // too small to be worth it
      {"images/logo.png", "gzip", false},  // not text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " / " + c.acceptEncoding);
    const auto r = get(c.path, c.acceptEncoding);
    ASSERT_EQ(r.status, 200);
    if (!c.gzip) {
      EXPECT_TRUE(r.header("Content-Encoding").empty());
      if (c.path == "css/big.css") {
        EXPECT_EQ(r.bodyText(), bigCss_);
      }
      continue;
    }
    EXPECT_EQ(r.header("Content-Encoding"), "gzip");
    EXPECT_EQ(r.header("Vary"), "Accept-Encoding");
    const auto body = r.bodyText();
    ASSERT_GE(body.size(), 2u);
    // 0x1f 0x8b are the gzip magic bytes.
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0x8b);
    EXPECT_LT(body.size(), bigCss_.size());
    EXPECT_EQ(gunzip(body), bigCss_);
  }
}

TEST_F(StaticFilesTest, ChangedFileIsReadAgain) {
  const auto first = get("css/site.css");
  const std::string firstTag(first.header("ETag"));
  const auto modified = fs::last_write_time(root_ / "css/site.css");

  // Same size, so only the modification time tells the change.
  write("css/site.css", "body { color: tan; }\n");
  // The time is set explicitly two seconds later, so it differs even when the rewrite lands in the
  // same timestamp tick as the first write.
  fs::last_write_time(root_ / "css/site.css", modified + std::chrono::seconds(2));

  const auto second = get("css/site.css");
  EXPECT_EQ(second.bodyText(), "body { color: tan; }\n");
  EXPECT_NE(second.header("ETag"), firstTag);
  // The old tag no longer matches, so a conditional request gets the full 200 answer.
  EXPECT_EQ(get("css/site.css", "", firstTag).status, 200);
}

TEST_F(StaticFilesTest, AFolderServedFromAnotherRootKeepsItsLinksInside) {
  fs::path shipped = base_ / "shipped";
  fs::create_directories(shipped / "vendor");
  std::ofstream(shipped / "vendor" / "lib.js") << "lib();\n";
  std::ofstream(shipped / "secret.txt") << "shipped root";
  // "up" leads from vendor back to the shipped root itself, and "css" leads into the files root;
  // neither target lies inside the vendor folder.
  fs::create_directory_symlink(shipped, shipped / "vendor" / "up");
  fs::create_directory_symlink(root_ / "css", shipped / "vendor" / "css");
  // The vendor folder is served from the shipped root while the other four stay under the files
  // root.
  files_->serveFrom("vendor", shipped);

  struct Case {
    std::string path;
    int status;
  };
  const std::vector<Case> cases = {
      {"vendor/lib.js", 200},
      {"vendor/up/secret.txt", 403},  // out of the served folders of its root
      {"vendor/css/site.css", 403},   // into another root
      {"css/site.css", 200},          // the other folders stay where they were
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.path).status, c.status) << c.path;
  EXPECT_EQ(get("vendor/lib.js").bodyText(), "lib();\n");
}

}  // namespace
}  // namespace http
