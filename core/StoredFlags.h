// Yes/no columns of the database ("master", "ativo", "facultativo", ...) hold
// "S" or "N" in every session language: the seed and the databases already in
// use hold them so. The session's VALUE_YES / VALUE_NO are what a person reads
// and types; they are never stored nor compared with what is stored.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/base/Text.h"

namespace core {

inline constexpr std::string_view kStoredYes = "S";
inline constexpr std::string_view kStoredNo = "N";

// The yes letters that sessions in other languages once stored (English,
// German, French, Turkish, Russian, Arabic): the rows they marked keep their
// meaning. No language's no letter is among them.
inline constexpr std::array<std::string_view, 6> kFormerYesLetters = {"Y", "J", "O", "E", "д", "ن"};

// Whether a stored yes/no text means yes. Case and the padding of a CHAR
// column are ignored.
inline bool StoredFlagIsYes(std::string_view stored) {
  const std::string_view text = base::trimView(stored);
  return base::iequals(text, kStoredYes) ||
         std::ranges::any_of(kFormerYesLetters,
                             [&](std::string_view yes) { return base::iequals(text, yes); });
}

// The text a yes/no column is written with.
inline std::string StoredFlag(bool yes) {
  return std::string(yes ? kStoredYes : kStoredNo);
}

// An SQL expression giving "S" where `column` reads as yes (as StoredFlagIsYes
// reads it), else "N": for lists that show the column as it is stored.
inline std::string StoredFlagSql(std::string_view column) {
  std::string letters;
  auto add = [&](std::string_view letter) {
    letters += (letters.empty() ? "'" : ", '") + std::string(letter) + "'";
    if (const std::string lower = base::asciiLower(letter); lower != letter)
      letters += ", '" + lower + "'";
  };
  add(kStoredYes);
  for (const std::string_view letter : kFormerYesLetters) add(letter);
  return "case when " + std::string(column) + " in ( " + letters + " ) then '" +
         std::string(kStoredYes) + "' else '" + std::string(kStoredNo) + "' end";
}

}  // namespace core
