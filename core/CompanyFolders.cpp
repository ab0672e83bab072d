/*
 * Derives a company's folder tree from the files folder and a registration number, creates it, and
 * copies it into a session main module's path fields. The folder name comes from
 * companyFolderName, and every other path is built from the company folder by string
 * concatenation. Creation walks inCreationOrder so each parent exists before its children.
 */
#include "core/CompanyFolders.h"

#include <filesystem>

#include "core/MainModule.h"

namespace core {

namespace fs = std::filesystem;

std::string companyFolderName(std::string_view registrationNumber) {
  std::string name;
  for (char c : registrationNumber) {
    // Every other character is dropped and lowercase becomes upper, so "ab-12/.." gives "AB12".
    if (c >= '0' && c <= '9')
      name.push_back(c);
    else if (c >= 'a' && c <= 'z')
      name.push_back(static_cast<char>(c - 'a' + 'A'));
    else if (c >= 'A' && c <= 'Z')
      name.push_back(c);
  }
  return name;
}

std::array<const std::string*, 12> CompanyFolders::inCreationOrder() const {
  // apps and system equal company, so creation finds them already made and skips them.
  return {&company,   &apps,    &system,    &help,    &data,  &certificates,
          &bugErrors, &uploads, &downloads, &control, &menus, &images};
}

CompanyFolders companyFolders(std::string_view filesFolderPath,
                              std::string_view registrationNumber) {
  CompanyFolders f;
  std::string name = companyFolderName(registrationNumber);
  // With no name left, the company paths sit directly in the files folder.
  f.company = std::string(filesFolderPath) + (name.empty() ? "" : name + "/");
  f.apps = f.company;
  f.system = f.company;
  f.help = f.company + "help/";
  f.data = f.system + "data/";
  f.certificates = f.data + "certificates/";
  f.bugErrors = f.data + "errors/";
  f.uploads = f.data + "uploads/";
  f.downloads = f.data + "downloads/";
  f.control = f.data + "cfg/";
  f.menus = f.data + "menus/";
  f.images = f.data + "images/";
  return f;
}

void createCompanyFolders(const CompanyFolders& folders) {
  for (const std::string* path : folders.inCreationOrder()) {
    // The same path is tested and made: on Linux a folder that differs only
    // in case is another folder.
    if (fs::is_directory(*path)) continue;
    std::error_code error;
    // create_directory returns false when another session made the folder first, so the second
    // check accepts that. A failure with no error code set, such as when a file already sits at
    // the path, is reported as not_a_directory.
    if (!fs::create_directory(*path, error) && !fs::is_directory(*path))
      throw fs::filesystem_error("cannot make the company folder", fs::path(*path),
                                 error ? error : std::make_error_code(std::errc::not_a_directory));
  }
}

void applyCompanyFolders(Tmm& mm, std::string_view filesFolderPath,
                         std::string_view registrationNumber, bool createFolders) {
  CompanyFolders f = companyFolders(filesFolderPath, registrationNumber);
  mm.APP_PATH_COMPANY = f.company;
  mm.APP_PATH_APPS = f.apps;
  mm.APP_PATH_SYSTEM = f.system;
  mm.APP_PATH_HELP = f.help;
  mm.APP_PATH_DATA = f.data;
  mm.APP_PATH_CERTIFICATES = f.certificates;
  mm.APP_PATH_BUGERRORS = f.bugErrors;
  mm.APP_PATH_UPLOADS = f.uploads;
  mm.APP_PATH_DOWNLOADS = f.downloads;
  mm.APP_PATH_CONTROL = f.control;
  mm.APP_PATH_MENUS = f.menus;
  mm.APP_PATH_IMAGES = f.images;
  // The fields are set before creation, so they hold the paths even if creation throws.
  if (createFolders) createCompanyFolders(f);
}

}  // namespace core
