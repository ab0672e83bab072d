/*
 * Converts permission strings between their stored scrambled form and the 50-character clear form
 * the editor shows. It also sets single positions and splits a side-menu line into its parts.
 * Scrambling and unscrambling build the same key from the user's code and the permission column,
 * so a value has to be read with the code and column it was stored under.
 */
#include "records/screens/PermissionStrings.h"

#include "core/Crypta.h"
#include "platform/base/Text.h"

namespace records {

namespace {

std::string keyOf(std::string_view code, std::string_view column) {
  // Only the column is lower-cased; e.g. code 12 and column ACESSO give the key "12acesso".
  return std::string(code) + base::asciiLower(column);
}

}  // namespace

std::string ov_PermissionStringOf(std::string_view pStored, std::string_view pCode,
                                  std::string_view pColumn) {
  if (pStored.empty()) return std::string(kPermissionPositions, '1');
  std::string clear = core::DeCrypta(pStored, keyOf(pCode, pColumn));
  // A short clear string is padded with "0" up to 50, so its missing positions read as denied; a
  // longer one is returned whole.
  if (clear.size() < static_cast<size_t>(kPermissionPositions))
    clear.append(static_cast<size_t>(kPermissionPositions) - clear.size(), '0');
  return clear;
}

std::string ov_StoredPermissionString(std::string_view pClear, std::string_view pCode,
                                      std::string_view pColumn) {
  return core::Crypta(pClear, keyOf(pCode, pColumn));
}

std::string ov_SetPermissionPosition(std::string pString, int pPos, bool pGranted) {
  // Positions outside 1 to 50 return the string unchanged.
  if (pPos < 1 || pPos > kPermissionPositions) return pString;
  const auto index = static_cast<size_t>(pPos - 1);
  // e.g. "11" with position 5 becomes "11000" before index 4 is set.
  if (pString.size() <= index) pString.append(index + 1 - pString.size(), '0');
  pString[index] = pGranted ? '1' : '0';
  return pString;
}

TOVPermissionLine ov_ParsePermissionLine(std::string_view pLine) {
  constexpr std::string_view kSeparator = "<|>";
  TOVPermissionLine line;
  std::string* parts[] = {&line.Group, &line.Option, &line.Table, &line.RestrictionField};
  std::string_view rest = pLine;
  // Each of the first four parts takes the text before the next separator. Once none is left, the
  // whole remainder goes to the current part and every later part, including the entry, is empty.
  for (std::string* part : parts) {
    const size_t at = rest.find(kSeparator);
    *part = std::string(rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kSeparator.size());
  }
  line.Entry = std::string(rest);

  const std::string table = line.Table;
  // The search starts at index 1, so a leading "__" is not taken as the marker; e.g. table
  // "clientes__entrega" gives column "entrega".
  const size_t marker = table.find("__", 1);
  if (marker != std::string::npos) {
    line.Column = table.substr(marker + 2, 200);
  } else if (!base::trim(line.RestrictionField).empty()) {
    line.Column = line.RestrictionField;
  } else if (table.starts_with("__")) {
    line.Column = base::trim(std::string_view(table).substr(2)).substr(0, 100);
  } else {
    line.Column = table;
  }
  // Whichever source was chosen, the column ends trimmed and lower case.
  line.Column = base::asciiLower(base::trim(line.Column));

  const size_t dot = line.Entry.find('.');
  line.Label = dot == std::string::npos ? std::string() : line.Entry.substr(dot + 1, 100);
  line.Master = line.Label == "OVMaster" || line.Label == "OVMasterHidden";
  return line;
}

}  // namespace records
