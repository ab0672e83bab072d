#include "platform/base/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/ChildProcess.h"

namespace base {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("orventa-ini-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "settings.ini";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void put(std::string_view text) const { std::ofstream(file_, std::ios::binary) << text; }

  // The file's lines, without their line ends.
  std::vector<std::string> lines() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  }

  fs::path folder_;
  fs::path file_;
};

using Lines = std::vector<std::string>;

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase) {
  put("[App]\nApp_Port=9000\n");
  const IniFile ini(file_);
  EXPECT_EQ(ini.readString("app", "APP_PORT", ""), "9000");
  EXPECT_EQ(ini.readInteger("APP", "app_port", 0), 9000);
  EXPECT_TRUE(ini.sectionExists("aPP"));
  EXPECT_TRUE(ini.valueExists("App", "app_port"));
}

TEST_F(IniFileTest, MissingOrNonIntegerValuesGiveTheDefault) {
  put("[App]\n"
      "port=8075\n"
      "[Other]\n"
      "only_here=x\n");
  const IniFile ini(file_);
  EXPECT_EQ(ini.readString("App", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.readString("Missing", "port", "dflt"), "dflt");
  EXPECT_EQ(ini.readString("App", "only_here", "dflt"), "dflt");  // key of another section
  EXPECT_EQ(ini.readInteger("App", "missing", -7), -7);

  struct Case {
    std::string value;
    long long expected;
  };
  const std::vector<Case> cases = {
      {"abc", -7},  {"12abc", -7}, {"", -7},   {"1.5", -7}, {"99999999999999999999", -7},
      {"0x10", -7}, {"42", 42},    {"-3", -3}, {"+5", 5},
  };
  for (const auto& c : cases) {
    put("[App]\nn=" + c.value + "\n");
    EXPECT_EQ(IniFile(file_).readInteger("App", "n", -7), c.expected) << '"' << c.value << '"';
  }
}

TEST_F(IniFileTest, WritesReachTheFileAtOnce) {
  IniFile writer(file_);
  EXPECT_FALSE(writer.fileExists());
  writer.writeString("App", "name", "Orventa");
  writer.writeInteger("App", "port", 9001);
  writer.writeBool("App", "log", true);
  EXPECT_EQ(writer.readString("App", "name", ""), "Orventa");

  const IniFile reader(file_);
  EXPECT_TRUE(reader.fileExists());
  EXPECT_EQ(reader.readString("App", "name", ""), "Orventa");
  EXPECT_EQ(reader.readInteger("App", "port", 0), 9001);
  EXPECT_TRUE(reader.readBool("App", "log", false));
}

TEST_F(IniFileTest, WriteKeepsCommentsBlankLinesAndKeyOrder) {
  put("; settings of the server\n"
      "[App]\n"
      "# the port\n"
      "zeta=1\n"
      "\n"
      "alpha=2\n"
      "mid=3\n"
      "\n"
      "[Server]\n"
      "admin_user=boss\n");
  IniFile(file_).writeString("App", "alpha", "20");
  EXPECT_EQ(lines(), (Lines{"; settings of the server", "[App]", "# the port", "zeta=1", "",
                            "alpha=20", "mid=3", "", "[Server]", "admin_user=boss"}));
}

TEST_F(IniFileTest, ExistingSpellingIsKeptAndNewKeysJoinTheirSection) {
  put("[App]\n"
      "App_Port=1\n"
      "\n"
      "[Server]\n"
      "x=y\n");
  IniFile ini(file_);
  ini.writeString("APP", "app_port", "2");
  ini.writeString("app", "Session_Log", "s");
  EXPECT_EQ(lines(), (Lines{"[App]", "App_Port=2", "Session_Log=s", "", "[Server]", "x=y"}));
}

TEST_F(IniFileTest, NewSectionIsAppended) {
  put("[App]\napp_port=8075\n");
  IniFile(file_).writeString("Server", "admin_user", "boss");
  EXPECT_EQ(lines(), (Lines{"[App]", "app_port=8075", "", "[Server]", "admin_user=boss"}));
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoKey) {
  constexpr int kThreads = 8;
  constexpr int kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Half the writers name the same file another way.
      IniFile ini(t % 2 == 0 ? file_ : folder_ / "." / file_.filename());
      for (int k = 0; k < kKeys; ++k)
        ini.writeInteger("Section" + std::to_string(t % 3),
                         "t" + std::to_string(t) + "k" + std::to_string(k), t * 1000 + k);
    });
  }
  for (auto& thread : threads) thread.join();

  const IniFile ini(file_);
  int found = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k) {
      const auto key = "t" + std::to_string(t) + "k" + std::to_string(k);
      const auto value = ini.readInteger("Section" + std::to_string(t % 3), key, -1);
      EXPECT_EQ(value, t * 1000 + k) << key;
      found += value == t * 1000 + k;
    }
  EXPECT_EQ(found, kThreads * kKeys);
  EXPECT_EQ(ini.readSections().size(), 3u);
}

TEST_F(IniFileTest, SectionValuesComeInFileOrderFromEveryPartOfTheSection) {
  put("[caption]\nb=2\n; note\na = 1 \n[text]\nc=3\n[Caption]\nd=x=y\n");
  const IniFile ini(file_);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.readSectionValues("CAPTION"), (Pairs{{"b", "2"}, {"a", "1"}, {"d", "x=y"}}));
  EXPECT_EQ(ini.readSectionValues("missing"), Pairs{});
}

// Every section's values, in file order.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> meaning(
    const IniFile& ini) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> out;
  for (const auto& section : ini.readSections())
    out.emplace_back(section, ini.readSectionValues(section));
  return out;
}

TEST_F(IniFileTest, AWriteChangesTheMeaningOfNothingElse) {
  using namespace std::string_literals;
  const std::string inputs[] = {
      // Two byte-order marks, stray bytes, a NUL and a blank section name.
      "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n\xEF\xFF'=x\n[  ]\n k[= \xE0\x9D"
      "2 \n\t\xE0\xCD\0\0"
      "4"s,
      "\xEF\xBB\xBF[App]\r\nx=1\r\n"s,
      "k=before any section\n[s]\r\r\nv=2\r\r\n"s,
  };
  for (const std::string& input : inputs) {
    put(input);
    IniFile ini(file_);
    const auto before = meaning(ini);
    ini.writeString("written", "w", "1");
    IniFile again(file_);
    again.writeString("written", "w", "2");
    IniFile after(file_);
    EXPECT_EQ(after.readString("written", "w", ""), "2");
    auto now = meaning(after);
    ASSERT_FALSE(now.empty());
    now.pop_back();  // the section written
    EXPECT_EQ(now, before) << input;
  }
  put("\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n");
  EXPECT_EQ(IniFile(file_).readString("a", "k", ""), "v");
}

TEST_F(IniFileTest, WritingIntoAMissingFolderThrows) {
  const auto target = folder_ / "missing" / "settings.ini";
  IniFile ini(target);
  EXPECT_THROW(ini.writeString("App", "app_port", "8075"), std::runtime_error);
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

// A file that is there but cannot be read is no empty file: it reads as at
// its last good reading, and a write, which must read it first, fails and
// leaves it as it is. One that never read well throws; a missing one is
// empty, whatever it held before, also when no descriptor is left.
TEST_F(IniFileTest, AFileThatCannotBeReadKeepsItsLastGoodReading) {
  struct Case {
    const char* what;
    std::function<void()> spoil;  // in the child
  };
  const Case cases[] = {
      {"no descriptor left",
       [this] {
         // A sanitizer's checks need descriptors of their own: they see the
         // last good reading taken once before none is left.
         const fs::path spare = folder_ / "spare.ini";
         std::ofstream(spare) << "[a]\nk=v\n";
         IniFile{spare};
         fs::remove(spare);
         fs::create_directory(spare);
         IniFile{spare};
         child::useUpDescriptors();
       }},
      {"no permission",
       [this] {
         fs::permissions(folder_, fs::perms::all);  // the write could go through
         fs::permissions(file_, fs::perms::none);
         child::dropRoot();
       }},
      {"a folder in its place",
       [this] {
         fs::remove(file_);
         fs::create_directory(file_);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("[Server]\nadmin_user=chefe\n");
    ASSERT_EQ(IniFile(file_).readString("Server", "admin_user", ""), "chefe");
    const std::string seen = child::run([&] {
      c.spoil();
      std::string read = IniFile(file_).readString("Server", "admin_user", "the default") + ", " +
                         IniFile(folder_ / "missing.ini").readString("Server", "k", "empty");
      try {
        IniFile(file_).writeString("Server", "admin_user", "written");
        return read + ", written";
      } catch (const UnreadableFile&) {
        return read + ", refused";
      }
    });
    EXPECT_EQ(seen, "chefe, empty, refused");
    fs::permissions(folder_, fs::perms::owner_all);
    if (fs::is_directory(file_)) {
      fs::remove(file_);
    } else {
      fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(lines(), (Lines{"[Server]", "admin_user=chefe"}));
    }
  }

  fs::create_directory(folder_ / "never.ini");
  EXPECT_THROW(IniFile(folder_ / "never.ini"), UnreadableFile);
  put("[Server]\nadmin_user=chefe\n");
  ASSERT_EQ(IniFile(file_).readString("Server", "admin_user", ""), "chefe");
  fs::remove(file_);
  EXPECT_EQ(IniFile(file_).readString("Server", "admin_user", "the default"), "the default");
}

}  // namespace
}  // namespace base
