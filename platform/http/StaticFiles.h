// Static files of the files folder.
//
// Only the allow-listed subfolders are served: the configuration file,
// database files and company folders, which live in the same folder, never
// are. A served folder may live below another root (the shipped, read-only
// libraries are served from where the build put them). Answers carry an ETag
// (a repeated request with If-None-Match gets 304) and text is sent
// gzip-compressed to browsers that accept it. Contents are cached in memory
// and re-read when the file changes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/Message.h"
#include "platform/http/MimeTypes.h"

namespace http {

class StaticFiles {
 public:
  StaticFiles(std::filesystem::path root, std::vector<std::string> allowedFolders,
              const MimeTable& mimeTypes);

  // Serves `folder` from root/folder instead; call before serving starts.
  void serveFrom(const std::string& folder, const std::filesystem::path& root);

  // relativePath is the decoded path below the served folder ("css/x.css").
  Response serve(const Request& request, std::string_view relativePath) const;

 private:
  struct Entry {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    std::string etag;
    std::string type;
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const std::string> gzipBody;  // null when not worth it
  };
  std::shared_ptr<const Entry> load(const std::filesystem::path& file) const;
  struct Folder {
    std::string name;
    std::filesystem::path root, canonicalRoot;
  };
  // The folder a path below some root starts with, when it is served from
  // that root; null otherwise.
  const Folder* servedFolder(std::string_view path,
                             const std::filesystem::path* canonicalRoot) const;

  std::vector<Folder> folders_;
  const MimeTable& mime_;
  mutable std::mutex cacheMutex_;
  mutable std::map<std::string, std::shared_ptr<const Entry>> cache_;
};

}  // namespace http
