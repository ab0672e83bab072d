/*
 * Keeps, per session id, a cache folder under the server's temporary folder and a table of random
 * tokens naming the files that session's browser may fetch. Both live in one process-wide map
 * guarded by cacheMutex. cacheOf makes the folder on first use and, the first time a root is used,
 * removes leftover session-named folders. registerFile adds a token and returns its address;
 * cacheFileResponse later copies that entry under the lock and streams the file after releasing
 * it. dropSessionCache erases the entry, then deletes the folder.
 */
#include "platform/ui/CacheFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/http/Url.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// One token's target: the file on disk, the name the browser is given, its content type, and
// whether it is sent as a download (attachment) or shown inline.
struct CachedFile {
  std::string path;
  std::string shownName;
  std::string type;
  bool attachment = false;
};

struct SessionCache {
  fs::path folder;                                    // empty until first asked for
  std::unordered_map<std::string, CachedFile> files;  // by token
};

// Guards caches() and, through the callers that hold it, the purged set in purgeStaleFolders.
std::mutex cacheMutex;
std::unordered_map<std::string, SessionCache>& caches() {
  static std::unordered_map<std::string, SessionCache> c;
  return c;
}

Session& currentSession() {
  Session* s = Session::current();
  if (!s) throw std::logic_error("cache files need a current session");
  return *s;
}

// The server's temporary folder: TempFolder, below the start folder unless
// it is absolute.
fs::path tempRoot() {
  ServerModule* sm = serverModule();
  std::string folder = sm ? sm->TempFolder : std::string("temp/");
  // A Windows-style "temp\" becomes "temp/"; an empty TempFolder falls back to "temp/".
  std::replace(folder.begin(), folder.end(), '\\', '/');
  if (folder.empty()) folder = "temp/";
  fs::path p(folder);
  if (p.is_relative()) {
    // A relative folder goes below the start path, e.g. "temp/" with start "/srv/app" gives
    // "/srv/app/temp"; with no module or start path it goes below the system temporary folder.
    fs::path start = sm && !sm->startPath().empty() ? fs::path(sm->startPath())
                                                    : fs::temp_directory_path() / "orventaplisto";
    p = start / p;
  }
  return p.lexically_normal();
}

// Exactly 32 lowercase hex characters: only folders named like this are ever purged, so anything
// else in the temporary folder is left alone.
bool isSessionId(const std::string& name) {
  return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Session folders left by an earlier run that did not stop cleanly go the
// first time this process uses the temporary folder. Called locked.
void purgeStaleFolders(const fs::path& root) {
  // The static set makes the purge run once per root per process; folders of sessions already in
  // caches() are skipped.
  static std::set<fs::path> purged;
  if (!purged.insert(root).second) return;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!it->is_directory() || !isSessionId(name) || caches().count(name)) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

// Called locked.
SessionCache& cacheOf(Session& session) {
  SessionCache& cache = caches()[session.id()];
  // Only the second create_directories error is checked, and a failure there throws with
  // cache.folder still empty, so the next call tries again.
  if (cache.folder.empty()) {
    fs::path root = tempRoot();
    std::error_code ec;
    fs::create_directories(root, ec);
    purgeStaleFolders(root);
    fs::path folder = root / session.id();
    fs::create_directories(folder, ec);
    if (ec)
      throw std::runtime_error("cannot make the cache folder " + folder.string() + ": " +
                               ec.message());
    cache.folder = folder;
  }
  return cache;
}

// One path segment of an address, percent-encoded.
std::string urlSegment(std::string_view text) {
  return http::percentEncode(text, "-._~");
}

std::string registerFile(Session& session, CachedFile file) {
  // The token alone selects the file; the name segment only gives the address a readable ending. A
  // new token per call means the same path gets a new address each time.
  std::string token = base::randomHex(16);
  std::string name =
      urlSegment(file.shownName.empty() ? fs::path(file.path).filename().string() : file.shownName);
  {
    std::lock_guard lock(cacheMutex);
    // This entry may have no folder yet; dropSessionCache then removes only the tokens.
    caches()[session.id()].files.emplace(token, std::move(file));
  }
  return "/ov/cache/" + session.id() + "/" + token + "/" + name;
}

std::string typeOf(std::string_view fileName) {
  if (ServerModule* sm = serverModule()) return sm->mimeTable().typeOf(fileName);
  return "application/octet-stream";
}

}  // namespace

std::string CacheFolder(Session& session) {
  std::lock_guard lock(cacheMutex);
  return cacheOf(session).folder.generic_string() + "/";
}

std::string NewCacheFileName(Session& session, std::string_view extension) {
  std::string ext(extension);
  // "pdf" becomes ".pdf"; an empty extension stays empty.
  if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
  // Only the extension comes from the caller, and it may not leave the folder.
  if (ext.find_first_of("/\\") != std::string::npos || ext.find("..") != std::string::npos)
    throw std::invalid_argument("bad cache file extension: " + ext);
  return CacheFolder(session) + base::randomHex(12) + ext;
}

std::string NewCacheFileName(std::string_view extension) {
  return NewCacheFileName(currentSession(), extension);
}

std::string CacheFileUrl(Session& session, const std::string& path) {
  return registerFile(session, {path, fs::path(path).filename().string(), typeOf(path), false});
}

std::string CacheFileUrl(const std::string& path) {
  return CacheFileUrl(currentSession(), path);
}

void SendFile(const std::string& path, std::string_view shownName, std::string_view mimeType) {
  Session& session = currentSession();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw std::runtime_error("no file to send: " + path);
  std::string name =
      shownName.empty() ? fs::path(path).filename().string() : std::string(shownName);
  std::string type = mimeType.empty() ? typeOf(name) : std::string(mimeType);
  std::string url = registerFile(session, {path, name, std::move(type), true});
  session.download(url, name);
}

std::string contentDisposition(bool attachment, std::string_view fileName) {
  std::string out = attachment ? "attachment" : "inline";
  if (fileName.empty()) return out;
  std::string fallback;
  for (size_t i = 0; i < fileName.size();) {
    auto c = static_cast<unsigned char>(fileName[i]);
    // The byte length of a UTF-8 character from its lead byte (2, 3 or 4); a stray continuation
    // byte counts as one. "Año.pdf" thus gets the fallback "A_o.pdf": the two-byte ñ becomes one
    // "_".
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // One "_" per character the quoted form cannot carry safely.
    bool plain = length == 1 && c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '/';
    fallback.push_back(plain ? static_cast<char>(c) : '_');
    // The min keeps a sequence cut off at the end of the name from stepping past it.
    i += std::min(length, fileName.size() - i);
  }
  // Bytes outside the listed characters are percent-encoded, so the exact UTF-8 name survives in
  // filename*.
  const std::string exact = http::percentEncode(fileName, "!#$&+-.^_`|~");
  return out + "; filename=\"" + fallback + "\"; filename*=UTF-8''" + exact;
}

http::Response cacheFileResponse(const std::string& sessionId, const std::string& token) {
  CachedFile file;
  {
    std::lock_guard lock(cacheMutex);
    auto cache = caches().find(sessionId);
    if (cache == caches().end()) return http::Response::text(404, "Not Found\n");
    auto it = cache->second.files.find(token);
    if (it == cache->second.files.end()) return http::Response::text(404, "Not Found\n");
    // Copied so the file is opened outside the lock; a file deleted after registration answers 404
    // below.
    file = it->second;
  }
  // Sent from the open file a piece at a time: a large download costs no
  // memory of its size.
  auto body = http::FileBody::open(file.path);
  if (!body) return http::Response::text(404, "Not Found\n");
  http::Response r;
  r.setHeader("Content-Type", file.type);
  r.file = std::move(body);
  r.setHeader("Content-Disposition", contentDisposition(file.attachment, file.shownName));
  r.setHeader("Cache-Control", "private, no-store");
  r.setHeader("X-Content-Type-Options", "nosniff");
  // A page or drawing shown from here must not run scripts as our origin.
  std::string type = base::asciiLower(file.type);
  // A substring test so that types such as "image/svg+xml" or "application/xhtml+xml" also get the
  // sandbox.
  if (type.find("html") != std::string::npos || type.find("svg") != std::string::npos ||
      type.find("xml") != std::string::npos)
    r.setHeader("Content-Security-Policy", "sandbox");
  return r;
}

void dropSessionCache(const std::string& sessionId) {
  fs::path folder;
  {
    std::lock_guard lock(cacheMutex);
    auto it = caches().find(sessionId);
    if (it == caches().end()) return;
    // Taken out and erased under the lock; the slow removal runs after it is released, so other
    // sessions' cache calls do not wait for it.
    folder = std::move(it->second.folder);
    caches().erase(it);
  }
  if (folder.empty()) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) base::logLine(">>> cache folder not removed: " + folder.string() + ": " + ec.message());
}

}  // namespace ui
