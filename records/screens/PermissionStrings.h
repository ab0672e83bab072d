// The permission strings as the users screen edits them: one character per
// permission position ("1" granted), stored scrambled under the user's code
// followed by the lower-cased permission column, and the side-menu
// permission lines the editor is built from.
//
// The editor reads a stored value exactly as the log-in's permission check
// does: no row, no column or an empty value grants every position; a stored
// string shorter than a position refuses it. So opening a user and saving it
// unchanged keeps what that user may do.
#pragma once

#include <string>
#include <string_view>

namespace records {

// Positions the editor offers per permission column.
inline constexpr int kPermissionPositions = 50;

// The clear string the editor shows for a stored value of user pCode's
// column: 50 "1" when nothing is stored, else the unscrambled string with
// the positions it lacks (up to 50) denied.
std::string ov_PermissionStringOf(std::string_view pStored, std::string_view pCode,
                                  std::string_view pColumn);
// The stored form of a clear string for user pCode's column.
std::string ov_StoredPermissionString(std::string_view pClear, std::string_view pCode,
                                      std::string_view pColumn);
// pString with position pPos (1-based, 1 to 50) set to "1" or "0"; a string
// shorter than the position is first filled with "0".
std::string ov_SetPermissionPosition(std::string pString, int pPos, bool pGranted);

// One side-menu permission line: group "<|>" option "<|>" table "<|>"
// restriction field "<|>" entry, the entry being index "." label.
struct TOVPermissionLine {
  std::string Group;
  std::string Option;  // the option's node text (HTML with its icon)
  std::string Table;
  std::string RestrictionField;
  std::string Entry;
  // The usuarios_restricoes column the option's strings live in, lower case.
  std::string Column;
  // The entry's label, the text after its first ".".
  std::string Label;
  // A master entry ("OVMaster", "OVMasterHidden") takes no switch.
  bool Master = false;
};
TOVPermissionLine ov_ParsePermissionLine(std::string_view pLine);

}  // namespace records
