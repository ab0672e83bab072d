/*
 * Serves GET and HEAD requests for files in allow-listed subfolders, each of which may be mapped
 * to a root of its own. serve checks the method, vets the path with safeRelativePath, resolves
 * links, and confirms that the resolved file still lies in a folder served from the same canonical
 * root before calling load. load returns a cached Entry while the file's size and modification
 * time are unchanged. Otherwise it reads the file whole and builds its ETag, plus a gzip copy for
 * text over 256 bytes. The cache is shared across threads behind cacheMutex_, while folders_ is
 * written only by the constructor and serveFrom.
 */
#include "platform/http/StaticFiles.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

#include "platform/base/Text.h"
#include "platform/http/Url.h"

namespace http {

namespace fs = std::filesystem;

namespace {
// Larger files are still served but never stored, so each request reads them again.
constexpr std::uintmax_t kMaxCachedBytes = 16 * 1024 * 1024;

// A case-insensitive substring search over the header, so "br, GZip" and "x-gzip" both count.
bool acceptsGzip(const Request& request) {
  const std::string_view ae = request.header("Accept-Encoding");
  for (size_t i = 0; i + 4 <= ae.size(); ++i)
    if (base::iequals(ae.substr(i, 4), "gzip")) return true;
  return false;
}

// Each comma-separated tag is trimmed and loses any W/ prefix before an exact comparison, so
// `W/"a-1", "b-2"` matches `"b-2"`; an empty header matches nothing.
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag) {
  if (ifNoneMatch.empty()) return false;
  if (base::trimView(ifNoneMatch) == "*") return true;
  size_t pos = 0;
  while (pos < ifNoneMatch.size()) {
    size_t comma = ifNoneMatch.find(',', pos);
    if (comma == std::string_view::npos) comma = ifNoneMatch.size();
    auto candidate = base::trimView(ifNoneMatch.substr(pos, comma - pos));
    if (base::startsWith(candidate, "W/")) candidate.remove_prefix(2);
    if (candidate == etag) return true;
    pos = comma + 1;
  }
  return false;
}

// gzip of a text (zlib).
std::string gzipCompress(std::string_view data) {
  z_stream zs{};
  // windowBits 15 + 16 makes zlib write a gzip header and trailer rather than a raw zlib stream.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::string out;
  // The buffer is sized from deflateBound plus headroom so that one Z_FINISH call can finish the
  // whole stream.
  out.resize(deflateBound(&zs, data.size()) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // An empty result stands for failure, and load then keeps no gzip copy.
  return rc == Z_STREAM_END ? out : std::string();
}

fs::path canonicalOf(const fs::path& root) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(root, ec);
  // When weakly_canonical fails, the lexically normalised absolute path is used, so every folder
  // still has a root to compare against.
  return ec ? fs::absolute(root).lexically_normal() : canonical;
}
}  // namespace

StaticFiles::StaticFiles(fs::path root, std::vector<std::string> allowedFolders,
                         const MimeTable& mimeTypes)
    : mime_(mimeTypes) {
  fs::path canonical = canonicalOf(root);
  for (auto& name : allowedFolders) folders_.push_back({std::move(name), root, canonical});
}

// A folder already listed gets the new root; an unknown name is appended as a new folder.
void StaticFiles::serveFrom(const std::string& folder, const fs::path& root) {
  for (auto& f : folders_)
    if (f.name == folder) {
      f.root = root;
      f.canonicalRoot = canonicalOf(root);
      return;
    }
  folders_.push_back({folder, root, canonicalOf(root)});
}

const StaticFiles::Folder* StaticFiles::servedFolder(std::string_view path,
                                                     const fs::path* canonicalRoot) const {
  // Only the first segment is compared with folder names: "css/site.css" looks for "css".
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return nullptr;  // files directly in a root are never served
  // With a root given, a name counts only if it is served from that same root.
  for (const auto& f : folders_)
    if (f.name == path.substr(0, slash) && (!canonicalRoot || f.canonicalRoot == *canonicalRoot))
      return &f;
  return nullptr;
}

std::shared_ptr<const StaticFiles::Entry> StaticFiles::load(const fs::path& file) const {
  std::error_code ec;
  // fs::status follows links, so a link to a directory or a missing target yields nullptr, which
  // serve answers with 404.
  auto status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return nullptr;
  auto modified = fs::last_write_time(file, ec);
  if (ec) return nullptr;
  auto size = fs::file_size(file, ec);
  if (ec) return nullptr;

  std::string key = file.string();
  {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(key);
    // A hit needs both the same modification time and the same size; a change in either rereads
    // the file, and the new entry replaces the old one.
    if (it != cache_.end() && it->second->modified == modified && it->second->size == size)
      return it->second;
  }

  // The read runs outside the lock, so loads of different files do not wait on each other.
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  auto entry = std::make_shared<Entry>();
  entry->modified = modified;
  entry->size = size;
  entry->type = mime_.typeOf(file.filename().string());
  entry->body = std::make_shared<const std::string>(buffer.str());
  std::ostringstream tag;
  // The tag is the size and the modification tick count in hex, quoted: a 1000-byte file gives
  // "3e8-" followed by the count.
  tag << '"' << std::hex << size << '-' << modified.time_since_epoch().count() << '"';
  entry->etag = tag.str();
  // The gzip copy is kept only when it is strictly smaller than the original.
  if (MimeTable::isText(entry->type) && size > 256) {
    auto packed = gzipCompress(*entry->body);
    if (!packed.empty() && packed.size() < size)
      entry->gzipBody = std::make_shared<const std::string>(std::move(packed));
  }
  if (size <= kMaxCachedBytes) {
    std::lock_guard lock(cacheMutex_);
    cache_[key] = entry;
  }
  return entry;
}

Response StaticFiles::serve(const Request& request, std::string_view relativePath) const {
  // Any other method gets 405, with Allow naming the two that are accepted.
  if (request.method != "GET" && request.method != "HEAD") {
    auto r = Response::text(405, "Method Not Allowed\n");
    r.setHeader("Allow", "GET, HEAD");
    return r;
  }
  auto safe = safeRelativePath(relativePath);
  if (!safe) return Response::text(403, "Forbidden\n");
  const Folder* folder = servedFolder(*safe, nullptr);
  if (!folder) return Response::text(403, "Forbidden\n");

  fs::path file = folder->root / *safe;
  // A link inside a served folder must not lead out of the folders served
  // from the same root.
  std::error_code ec;
  auto real = fs::weakly_canonical(file, ec);
  if (ec) return Response::text(404, "Not Found\n");
  // The resolved file must lie below the folder's canonical root and start with a folder served
  // from it: a link in css/ that leads to a file directly in the root yields a path with no slash,
  // which gets 403.
  auto rel = real.lexically_relative(folder->canonicalRoot);
  if (rel.empty() || *rel.begin() == ".." ||
      !servedFolder(rel.generic_string(), &folder->canonicalRoot))
    return Response::text(403, "Forbidden\n");

  auto entry = load(real);
  if (!entry) return Response::text(404, "Not Found\n");

  // A matching If-None-Match gets 304 with the ETag and no body.
  if (etagMatches(request.header("If-None-Match"), entry->etag)) {
    Response r;
    r.status = 304;
    r.setHeader("ETag", entry->etag);
    return r;
  }
  Response r;
  r.status = 200;
  r.setHeader("Content-Type", entry->type);
  r.setHeader("ETag", entry->etag);
  // A library address with its version ("?v=...") never changes content.
  const bool versioned = !request.queryParam("v").empty() &&
                         (safe->starts_with("vendor/") || safe->starts_with("bootstrap-4.6.0/"));
  // Unversioned files get no-cache, so browsers revalidate them with the ETag each time.
  r.setHeader("Cache-Control", versioned ? "public, max-age=31536000, immutable" : "no-cache");
  if (entry->gzipBody) {
    // Vary is set whenever a gzip copy exists, even when the plain body goes out, so that caches
    // keep the two forms apart.
    r.setHeader("Vary", "Accept-Encoding");
    if (acceptsGzip(request)) {
      r.setHeader("Content-Encoding", "gzip");
      r.body = entry->gzipBody;
      return r;
    }
  }
  r.body = entry->body;
  return r;
}

}  // namespace http
