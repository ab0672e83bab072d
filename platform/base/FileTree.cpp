/*
 * refreshTree walks the shipped tree and mirrors it into the working folder: it creates each
 * folder and copies a regular file only when the working copy is missing or older. linkFolders
 * instead makes working/name a directory link to the absolute shipped folder. The two functions
 * share no state. Names in skip are checked only at depth 0, so only top-level folders can be left
 * out of the copy.
 */
#include "platform/base/FileTree.h"

#include <algorithm>

namespace base {

namespace fs = std::filesystem;

size_t refreshTree(const fs::path& shipped, const fs::path& working,
                   const std::vector<std::string>& skip) {
  fs::create_directories(working);
  // The working folder is created before this check, so it exists even when nothing is shipped; a
  // missing shipped folder gives zero copies.
  if (!fs::is_directory(shipped)) return 0;
  size_t copied = 0;
  for (auto it = fs::recursive_directory_iterator(shipped,
                                                  fs::directory_options::follow_directory_symlink);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it.depth() == 0 && it->is_directory() &&
        std::find(skip.begin(), skip.end(), it->path().filename().string()) != skip.end()) {
      // The skipped folder gets no target, and nothing below it is visited.
      it.disable_recursion_pending();
      continue;
    }
    // Lexically: fs::relative resolves every folder of both paths, a dozen
    // system calls per file on each start.
    auto target = working / it->path().lexically_relative(shipped);
    if (it->is_directory()) {
      fs::create_directories(target);
      continue;
    }
    // Anything that is neither a folder nor a regular file, such as a socket, a pipe or a broken
    // link, is passed over.
    if (!it->is_regular_file()) continue;
    std::error_code ec;
    auto targetTime = fs::last_write_time(target, ec);
    // A failed time read, as for a missing target, leaves ec set and forces the copy. An equal or
    // newer working file is kept, so edits made in the working folder last until the shipped file
    // becomes newer.
    if (!ec && targetTime >= it->last_write_time()) continue;
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    ++copied;
  }
  return copied;
}

size_t linkFolders(const fs::path& shipped, const fs::path& working,
                   const std::vector<std::string>& names) {
  fs::create_directories(working);
  size_t made = 0;
  for (const auto& name : names) {
    // Made absolute so that the link does not depend on where it sits, and so that the comparison
    // with read_symlink below matches what was written.
    fs::path source = fs::absolute(shipped / name);
    fs::path link = working / name;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) continue;
    auto status = fs::symlink_status(link, ec);
    if (fs::is_symlink(status)) {
      // A link that already points at this exact path is kept. One that points elsewhere is
      // removed and made again; if reading it fails, the empty result also differs from source.
      if (fs::read_symlink(link, ec) == source) continue;
      fs::remove(link);
    } else if (fs::exists(status)) {
      continue;  // a copy made before: left as it is
    }
    fs::create_directory_symlink(source, link);
    ++made;
  }
  return made;
}

}  // namespace base
