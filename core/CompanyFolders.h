// The company folder tree: each company the users work in has a folder in
// the files folder, named by its registration number, holding its help,
// data, uploads, downloads, settings markers and pictures.
//
// The registration number comes from the database (and so, in the end, from
// what someone typed), while the folder lies in a tree the server serves: the
// name keeps ASCII letters and digits only, letters in upper case, so that no
// number can reach another folder ("../", "/", "\", ":") and "ab" and "AB"
// name the same company folder on a file system where case matters.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

class Tmm;

// The folder name for a registration number ("11.222.333/0001-81" gives
// "11222333000181"); empty when nothing is left.
std::string companyFolderName(std::string_view registrationNumber);

// The folder paths of a company, each ending with "/". An empty folder name
// makes the company folder the files folder itself.
struct CompanyFolders {
  std::string company;       // files folder + name + "/"
  std::string apps;          // the company folder
  std::string system;        // the company folder
  std::string help;          // company + "help/"
  std::string data;          // system + "data/"
  std::string certificates;  // data + "certificates/"
  std::string bugErrors;     // data + "errors/"
  std::string uploads;       // data + "uploads/"
  std::string downloads;     // data + "downloads/"
  std::string control;       // data + "cfg/" (grid settings markers)
  std::string menus;         // data + "menus/"
  std::string images;        // data + "images/"

  // The twelve paths in the order they are made: every parent comes before
  // its children.
  std::array<const std::string*, 12> inCreationOrder() const;
};

// filesFolderPath ends with "/".
CompanyFolders companyFolders(std::string_view filesFolderPath,
                              std::string_view registrationNumber);

// Makes every folder of the tree that does not exist, one level at a time,
// parents first; existing folders are left as they are, so sessions may do it
// at once for the same company. The files folder must exist: a folder that
// cannot be made throws std::filesystem::filesystem_error.
void createCompanyFolders(const CompanyFolders& folders);

// Sets the company folder fields of a session main module and, when asked,
// makes the folders.
void applyCompanyFolders(Tmm& mm, std::string_view filesFolderPath,
                         std::string_view registrationNumber, bool createFolders);

}  // namespace core
