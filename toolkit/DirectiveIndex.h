// The index of hint directives: each family of keys, the layout pass that
// reads it, and the entries the passes write back into hints at run time.
// The passes read their own keys with the routines of HintDirectives.h;
// this index is what a developer (or a check of form definitions) consults to
// learn which pass owns a key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct DirectiveFamily {
  std::string_view name;                // "form sizing"
  std::vector<std::string_view> keys;   // keys, flags and whole directives the family reads
  std::vector<std::string_view> extra;  // sub-keys and variants read inside its values
  std::string_view readBy;              // the pass that reads it
};

// Directives the passes write into hints themselves.
struct RunTimeHintEntry {
  std::string_view entry;
  std::string_view writtenBy;
  std::string_view meaning;
};

const std::vector<DirectiveFamily>& ov_DirectiveFamilies();
const std::vector<RunTimeHintEntry>& ov_RunTimeHintEntries();

// The names of the families that read key (exactly as written, case counts);
// several families share some keys ("hide:", "ds:"). A heading key is "bsh"
// with a digit and a colon ("bsh5:").
std::vector<std::string_view> ov_DirectiveFamiliesOf(std::string_view key);

}  // namespace toolkit
