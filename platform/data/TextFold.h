// Case folding for names and values inside the data layer: field and
// parameter names ignore case, and so do case-insensitive indexes, filters and
// Locate. Folds ASCII and the accented Latin letters (Latin-1 and Latin
// Extended-A), which is what the application's texts hold.
#pragma once

#include <string>
#include <string_view>

namespace data {

std::string FoldCase(std::string_view text);
int CompareFolded(std::string_view a, std::string_view b);
bool EqualsFolded(std::string_view a, std::string_view b);
bool StartsWithFolded(std::string_view text, std::string_view prefix);

}  // namespace data
