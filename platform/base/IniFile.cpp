/*
 * IniFile keeps the file as a list of parsed lines, each holding its raw text. Reads search that
 * list, and a write edits or inserts lines and writes every raw line back. Loading goes through
 * loadLines, which stores each successful text per file key in a process-wide table and falls back
 * to it when a later read fails. Writes go through modify, under a mutex shared by all objects on
 * the same file key: it rereads the file, applies the change, writes a temporary file and renames
 * it over the original. Reads take no lock and see lines_ as last loaded or written by this
 * object.
 */
#include "platform/base/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/base/Text.h"

namespace base {
namespace {

// The key of a file in the tables below: one per file, however the path is
// spelled.
std::string fileKey(const std::filesystem::path& path) {
  std::error_code ec;
  // weakly_canonical resolves links and dot segments in the part of the path that exists, so two
  // spellings of one file share a key. When it fails, a lexical absolute form is used, which does
  // not resolve links.
  auto key = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) key = std::filesystem::absolute(path).lexically_normal().string();
  return key;
}

// One mutex per file, shared by every IniFile object on that file.
std::shared_ptr<std::mutex> fileMutex(const std::string& key) {
  static std::mutex registryMutex;
  static std::map<std::string, std::shared_ptr<std::mutex>> registry;
  std::lock_guard lock(registryMutex);
  // Entries are never removed, so the mutex for a key lives as long as the process. operator[]
  // creates an empty pointer for a new key, and the next line fills it.
  auto& m = registry[key];
  if (!m) m = std::make_shared<std::mutex>();
  return m;
}

// The text each file had at its last good reading or writing. A reading that
// fails (the process out of descriptors, a permission taken away) is not an
// empty file: the settings last read stand until the file reads again.
class LastGoodTexts {
 public:
  static LastGoodTexts& shared() {
    static LastGoodTexts texts;
    return texts;
  }
  void keep(const std::string& key, std::string text) {
    std::lock_guard lock(mutex_);
    texts_[key] = std::move(text);
  }
  void forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    texts_.erase(key);
  }
  std::optional<std::string> find(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> texts_;
};

std::string withoutByteOrderMarks(std::string text) {
  // UTF-8 byte-order marks, however many: the writer writes none, so a mark
  // left in the first line would change what it means after a write.
  while (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  // Closes the descriptor on every way out of readWholeFile, including the throw from a failed
  // read.
  ~OpenFile() { ::close(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd;
};

[[noreturn]] void throwUnreadable(const std::filesystem::path& path, int error) {
  throw UnreadableFile("cannot read " + path.string() + ": " + std::strerror(error));
}

// The whole file; nothing when it does not exist. Throws when it exists but
// cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  const auto missing = [](int error) { return error == ENOENT || error == ENOTDIR; };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Out of descriptors the open cannot tell whether the file is there.
    struct stat facts {};
    // ENOENT or ENOTDIR means there is no file. After any other failure (EMFILE, say), stat, which
    // needs no descriptor, decides: if it also finds nothing, the file counts as missing;
    // otherwise the original open error is reported.
    if (missing(error) || (::stat(path.c_str(), &facts) != 0 && missing(errno)))
      return std::nullopt;
    throwUnreadable(path, error);
  }
  const OpenFile closer(fd);
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return text;
    } else if (errno != EINTR) {
      throwUnreadable(path, errno);
    }
  }
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)), key_(fileKey(path_)) {
  reload();
}

bool IniFile::fileExists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path_, ec);
}

void IniFile::reload() {
  lines_ = loadLines(OnReadFailure::UseLastGood);
}

std::vector<IniFile::Line> IniFile::loadLines(OnReadFailure onFailure) const {
  std::optional<std::string> text;
  try {
    text = readWholeFile(path_);
  } catch (const UnreadableFile& e) {
    std::optional<std::string> last =
        onFailure == OnReadFailure::UseLastGood ? LastGoodTexts::shared().find(key_) : std::nullopt;
    // The remembered text is consulted only under UseLastGood. modify passes Throw, so a write
    // never builds on a remembered text.
    if (!last) throw;
    logLine(std::string(">>> ") + e.what() + "; the settings last read from it stand");
    return parse(withoutByteOrderMarks(std::move(*last)));
  }
  if (!text) {
    // A missing file drops its remembered text, so a later failed read throws instead of bringing
    // back the settings of a deleted file.
    LastGoodTexts::shared().forget(key_);
    return {};
  }
  std::string clean = withoutByteOrderMarks(std::move(*text));
  auto lines = parse(clean);
  LastGoodTexts::shared().keep(key_, std::move(clean));
  return lines;
}

std::vector<IniFile::Line> IniFile::parse(std::string_view text) {
  std::vector<Line> lines;
  std::string current;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    // Both LF and CRLF endings are read. A last line without a newline still counts, and a
    // trailing newline adds no empty line, because the loop ends once pos reaches the size.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = end + 1;

    Line line;
    line.raw = std::string(raw);
    std::string_view t = trimView(raw);
    // A trimmed line in brackets is a section, and its name is trimmed too, so "[ Main ]" gives
    // "Main". Other lines become entries when they have an "=" after the first character and do
    // not start with ";" or "#". "a = b=c" gives key "a" and value "b=c". Every other line stays
    // Other but keeps its raw text.
    if (!t.empty() && t.front() == '[' && t.back() == ']') {
      line.kind = Line::Kind::Section;
      current = trim(t.substr(1, t.size() - 2));
      line.section = current;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != 0 &&
               t.find('=') != std::string_view::npos) {
      size_t eq = t.find('=');
      line.kind = Line::Kind::Entry;
      // Entries above the first header get the empty section name, because current starts empty.
      line.section = current;
      line.key = trim(t.substr(0, eq));
      line.value = trim(t.substr(eq + 1));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

const IniFile::Line* IniFile::findEntry(std::string_view section, std::string_view key) const {
  // When a key repeats, even across two headers of the same section, the first entry in file order
  // wins.
  for (const auto& line : lines_)
    if (line.kind == Line::Kind::Entry && iequals(line.section, section) && iequals(line.key, key))
      return &line;
  return nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Line* entry = findEntry(section, key);
  return entry ? entry->value : std::string(defaultValue);
}

long long IniFile::readInteger(std::string_view section, std::string_view key,
                               long long defaultValue) const {
  const Line* entry = findEntry(section, key);
  if (!entry) return defaultValue;
  auto v = parseInt(entry->value);
  return v ? *v : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any value that parseInt rejects gives the default, so "yes" reads as the default and "2" reads
  // as true.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const {
  for (const auto& line : lines_)
    if (line.kind == Line::Kind::Section && iequals(line.section, section)) return true;
  return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
  return findEntry(section, key) != nullptr;
}

std::vector<std::string> IniFile::readSections() const {
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (line.kind != Line::Kind::Section) continue;
    bool seen = false;
    // A section named more than once, in any case, is listed once, with the spelling it first has
    // in the file.
    for (const auto& s : out) seen = seen || iequals(s, line.section);
    if (!seen) out.push_back(line.section);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& line : lines_)
    if (line.kind == Line::Kind::Entry && iequals(line.section, section))
      out.emplace_back(line.key, line.value);
  return out;
}

template <class Change>
void IniFile::modify(Change&& change) {
  auto mutex = fileMutex(key_);
  // The lock covers the whole reread, change and write, but it orders writers within this process
  // only.
  std::lock_guard lock(*mutex);
  // Another writer may have changed the file since we read it; a file that
  // cannot be read is never written over with what little we know of it.
  lines_ = loadLines(OnReadFailure::Throw);
  change(lines_);

  std::string text;
  for (const auto& line : lines_) {
    text += line.raw;
    // Every line is written with CRLF, whatever endings the file had before.
    text += "\r\n";
  }
  static std::atomic<unsigned> counter{0};
  auto temp = path_;
  // The process id and a per-process counter keep concurrent writers from sharing a temporary
  // file. The file sits beside the target, so the rename stays within one filesystem.
  temp += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // Checking the stream after flush catches a failed open, write or flush.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw std::runtime_error("cannot write " + path_.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw std::runtime_error("cannot replace " + path_.string());
  }
  // The written text becomes the remembered good text, so a failed read right after this write
  // still sees it.
  LastGoodTexts::shared().keep(key_, std::move(text));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // Section and key are trimmed so that they match parsed names. The value keeps its spaces in the
  // raw line but is stored trimmed, as a reread would give it.
  std::string keyText(trimView(key)), valueText(value), sectionText(trimView(section));
  modify([&](std::vector<Line>& lines) {
    auto makeEntry = [&](const std::string& keySpelling) {
      Line e;
      e.kind = Line::Kind::Entry;
      e.section = sectionText;
      e.key = keySpelling;
      e.value = trim(valueText);
      e.raw = keySpelling + "=" + valueText;
      return e;
    };
    long lastOfSection = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      auto& line = lines[i];
      if (line.kind == Line::Kind::Entry && iequals(line.section, sectionText)) {
        if (iequals(line.key, keyText)) {
          // The existing key spelling is kept. The raw line is rebuilt, so any spacing it had
          // around "=" is lost.
          line = makeEntry(line.key);
          return;
        }
        // lastOfSection ends at the section's last entry, or at its first header if it has no
        // entries. For "[A]", "x=1", "", "[B]" and a new key in A it is 1, so the key goes in at
        // 2, before the blank line.
        lastOfSection = static_cast<long>(i);
      } else if (line.kind == Line::Kind::Section && iequals(line.section, sectionText) &&
                 lastOfSection < 0) {
        lastOfSection = static_cast<long>(i);
      }
    }
    if (lastOfSection >= 0) {
      lines.insert(lines.begin() + lastOfSection + 1, makeEntry(keyText));
      return;
    }
    // A new section goes at the end, after a blank line unless the file is empty or already ends
    // with a blank line.
    if (!lines.empty() && !trimView(lines.back().raw).empty()) lines.push_back(Line{});
    Line header;
    header.kind = Line::Kind::Section;
    header.section = sectionText;
    header.raw = "[" + sectionText + "]";
    lines.push_back(header);
    lines.push_back(makeEntry(keyText));
  });
}

void IniFile::writeInteger(std::string_view section, std::string_view key, long long value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace base
