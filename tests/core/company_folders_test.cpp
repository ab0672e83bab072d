// The company folder tree: its name from a registration number, its twelve
// paths, and its creation one level at a time inside the files folder.
#include "core/CompanyFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/MainModule.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Each instance gets its own folder, named by process id and a per-process serial. The destructor
// deletes it.
class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("ov-company-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // This clears any leftover folder from an earlier run that had the same process id.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // As the server writes folder paths: ending with "/".
  std::string folder(const std::string& sub = "") const {
    // For example, folder("files") gives "<temp>/ov-company-<pid>-1/files/", with the trailing
    // slash.
    return (sub.empty() ? path_ : path_ / sub).string() + "/";
  }

 private:
  fs::path path_;
};

// Dots, slashes, spaces and non-ASCII bytes are all dropped. "../../etc/passwd" becomes
// "etcpasswd", then "ETCPASSWD".
TEST(CompanyFolderName, KeepsOnlyLettersAndDigitsWithLettersUpperCase) {
  struct Case {
    const char* registration;
    const char* folder;
  };
  const Case cases[] = {
      {"11222333000181", "11222333000181"},
      {"11.222.333/0001-81", "11222333000181"},  // as a CNPJ is written
      {"12.ABC.345/01DE-35", "12ABC34501DE35"},  // letters of the new CNPJ form
      {"ab12cd", "AB12CD"},
      {"../../etc/passwd", "ETCPASSWD"},
      {"..\\..\\windows", "WINDOWS"},
      {"C:\\x", "CX"},
      {"/", ""},
      {"..", ""},
      {" 12 34\n", "1234"},
      {"\xC3\xA7\xC3\xA3o1", "O1"},  // "ção1": only ASCII letters are kept
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(companyFolderName(c.registration), c.folder) << c.registration;
}

TEST(CompanyFolderPaths, TwelveFoldersBelowTheCompanyFolder) {
  CompanyFolders f = companyFolders("/srv/ov/files/", "11.222.333/0001-81");
  const std::string company = "/srv/ov/files/11222333000181/";
  EXPECT_EQ(f.company, company);
  // The apps and system folders are the company folder itself.
  EXPECT_EQ(f.apps, company);
  EXPECT_EQ(f.system, company);
  EXPECT_EQ(f.help, company + "help/");
  EXPECT_EQ(f.data, company + "data/");
  EXPECT_EQ(f.certificates, company + "data/certificates/");
  EXPECT_EQ(f.bugErrors, company + "data/errors/");
  EXPECT_EQ(f.uploads, company + "data/uploads/");
  EXPECT_EQ(f.downloads, company + "data/downloads/");
  EXPECT_EQ(f.control, company + "data/cfg/");
  EXPECT_EQ(f.menus, company + "data/menus/");
  EXPECT_EQ(f.images, company + "data/images/");

  // Every folder's parent comes before it in the creation order.
  auto order = f.inCreationOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    // Paths end in "/", so the first parent_path only drops the empty last part. For
    // ".../11222333000181/data/" the second one gives ".../11222333000181", which an earlier "/"
    // path reaches with a single parent_path.
    fs::path parent = fs::path(*order[i]).parent_path().parent_path();
    bool parentIsFiles = parent == fs::path("/srv/ov/files");
    bool parentEarlier = false;
    for (size_t j = 0; j < i; ++j)
      if (fs::path(*order[j]).parent_path() == parent) parentEarlier = true;
    EXPECT_TRUE(parentIsFiles || parentEarlier) << *order[i];
  }
}

TEST(CompanyFolderPaths, AnEmptyNumberMakesTheFilesFolderTheCompanyFolder) {
  // Each of these reduces to an empty name, so no empty segment is added under the files folder.
  for (const char* registration : {"", "../", "///"}) {
    CompanyFolders f = companyFolders("/srv/ov/files/", registration);
    EXPECT_EQ(f.company, "/srv/ov/files/") << registration;
    EXPECT_EQ(f.data, "/srv/ov/files/data/") << registration;
  }
}

TEST(CreateCompanyFolders, MakesTheWholeTreeAndLeavesExistingFoldersAlone) {
  TempFolder home;
  fs::create_directory(home.path() / "files");
  CompanyFolders f = companyFolders(home.folder("files"), "11222333000181");
  // A file in an existing folder survives a second creation.
  createCompanyFolders(f);
  // This marker is written after the first creation, to see whether a second creation keeps it.
  std::ofstream(f.control + "grid.marker") << "x";
  createCompanyFolders(f);
  for (const std::string* path : f.inCreationOrder()) EXPECT_TRUE(fs::is_directory(*path)) << *path;
  EXPECT_TRUE(fs::exists(f.control + "grid.marker"));
}

TEST(CreateCompanyFolders, NeedsTheFilesFolderAndMakesNothingAboveIt) {
  TempFolder home;
  // Level by level: a missing files folder is not made on the way.
  CompanyFolders f = companyFolders(home.folder("files"), "11222333000181");
  // A missing files folder throws instead of being made along with its children.
  EXPECT_THROW(createCompanyFolders(f), fs::filesystem_error);
  EXPECT_FALSE(fs::exists(home.path() / "files"));
}

TEST(CreateCompanyFolders, AFileInTheWayIsAnError) {
  TempFolder home;
  fs::create_directory(home.path() / "files");
  CompanyFolders f = companyFolders(home.folder("files"), "123");
  fs::create_directory(f.company);
  // A regular file named "data" stands where a folder must be made.
  std::ofstream(home.path() / "files" / "123" / "data") << "not a folder";
  EXPECT_THROW(createCompanyFolders(f), fs::filesystem_error);
}

TEST(CreateCompanyFolders, ATraversingNumberStaysInsideTheFilesFolder) {
  TempFolder home;
  fs::create_directory(home.path() / "files");
  // "../../escape" keeps only its letters, giving "ESCAPE" inside the files folder.
  createCompanyFolders(companyFolders(home.folder("files"), "../../escape"));
  EXPECT_TRUE(fs::is_directory(home.path() / "files" / "ESCAPE" / "data" / "cfg"));
  EXPECT_FALSE(fs::exists(home.path() / "escape"));
  EXPECT_FALSE(fs::exists(home.path().parent_path() / "escape"));
  // Only the company folder was added to the files folder.
  int entries = 0;
  // This counts the entries directly under home. The only one expected is the files folder, so
  // nothing was made beside it.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ApplyCompanyFolders, SetsTheSessionFieldsAndMakesTheFoldersWhenAsked) {
  TempFolder home;
  fs::create_directory(home.path() / "files");
  Tmm m(nullptr);
  // Passing false only fills the fields; "ab-99" gives the name "AB99".
  applyCompanyFolders(m, home.folder("files"), "ab-99", false);
  const std::string company = home.folder("files") + "AB99/";
  EXPECT_EQ(m.APP_PATH_COMPANY, company);
  EXPECT_EQ(m.APP_PATH_APPS, company);
  EXPECT_EQ(m.APP_PATH_SYSTEM, company);
  EXPECT_EQ(m.APP_PATH_HELP, company + "help/");
  EXPECT_EQ(m.APP_PATH_DATA, company + "data/");
  EXPECT_EQ(m.APP_PATH_CERTIFICATES, company + "data/certificates/");
  EXPECT_EQ(m.APP_PATH_BUGERRORS, company + "data/errors/");
  EXPECT_EQ(m.APP_PATH_UPLOADS, company + "data/uploads/");
  EXPECT_EQ(m.APP_PATH_DOWNLOADS, company + "data/downloads/");
  EXPECT_EQ(m.APP_PATH_CONTROL, company + "data/cfg/");
  EXPECT_EQ(m.APP_PATH_MENUS, company + "data/menus/");
  EXPECT_EQ(m.APP_PATH_IMAGES, company + "data/images/");
  EXPECT_TRUE(m.APP_PATH_BD.empty());  // not part of the tree
  EXPECT_FALSE(fs::exists(company));

  // Passing true also creates the tree, shown here by the images folder.
  applyCompanyFolders(m, home.folder("files"), "AB99", true);
  EXPECT_TRUE(fs::is_directory(m.APP_PATH_IMAGES));
}

}  // namespace
}  // namespace core
