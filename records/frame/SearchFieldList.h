// The search panel's field lists: the captions a user picks from (combo
// boxes the browser shows) and, behind each, a list of the column
// expressions the search filters on. The expressions are SQL text, so their
// lists are TOVSearchFieldList components: non-visual, never sent to the
// browser, which only chooses a caption's index.
//
// ov_FillSearchFieldsCRUD (a routine of the service data module) fills
// them; the search reads an expression through ov_SearchFieldExpression.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Component.h"

namespace records {

class TOVSearchFieldList : public ui::Component {
 public:
  explicit TOVSearchFieldList(ui::Component* owner) : ui::Component(owner) {}
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  std::vector<std::string> Items;
  int ItemIndex = -1;
};

// Registers the class for form definitions; once at start.
void registerSearchFieldList();

// The expression behind the caption chosen in the list pName of pFrame (its
// twin pName + "_Fields" holds the expressions); nothing when no caption is
// chosen or the index lies outside either list.
std::optional<std::string> ov_SearchFieldExpression(const ui::Component* pFrame,
                                                    std::string_view pName);

}  // namespace records
