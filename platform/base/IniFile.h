// INI files as the program uses them.
//
// Section and key names ignore case; a missing key gives the caller's default;
// every write reaches the disk at once: the file is read again, changed and
// replaced by an atomic rename, under a lock per file, so that writes from
// many sessions never interleave or lose each other's keys. Comments, blank
// lines and the order of keys survive a write. Text is UTF-8.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// A file that is there but cannot be read.
class UnreadableFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IniFile {
 public:
  // Reads the file when it exists; a missing file reads as empty. A file that
  // exists but cannot be read (no descriptor left, no permission, a folder in
  // its place) reads as it did at its last good reading in this process, and
  // throws UnreadableFile when it never read well.
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& fileName() const { return path_; }
  bool fileExists() const;

  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A value that is not an integer gives the default.
  long long readInteger(std::string_view section, std::string_view key,
                        long long defaultValue) const;
  // Stored as "1"/"0"; any integer other than 0 reads as true.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> readSections() const;
  // The keys and values of a section, in file order.
  std::vector<std::pair<std::string, std::string>> readSectionValues(
      std::string_view section) const;

  // Writes throw std::runtime_error when the file cannot be written, and
  // UnreadableFile when it cannot be read first: what it holds is never
  // replaced by what an earlier reading left.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, long long value);
  void writeBool(std::string_view section, std::string_view key, bool value);

  // Reads the file again (another writer may have changed it).
  void reload();

 private:
  struct Line {
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    std::string raw;      // the line as it stands in the file
    std::string section;  // Section: its name; Entry: the section it belongs to
    std::string key;      // Entry only
    std::string value;    // Entry only
  };

  static std::vector<Line> parse(std::string_view text);
  enum class OnReadFailure { UseLastGood, Throw };
  std::vector<Line> loadLines(OnReadFailure onFailure) const;
  template <class Change>
  void modify(Change&& change);
  const Line* findEntry(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  std::string key_;  // the same for every spelling of the path
  std::vector<Line> lines_;
};

}  // namespace base
