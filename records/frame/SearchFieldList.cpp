// The server-side expression lists of the search panels and the checked
// reading of an expression; see SearchFieldList.h.
#include "records/frame/SearchFieldList.h"

#include "platform/ui/Controls.h"

namespace records {

const ui::ClassInfo& TOVSearchFieldList::staticClassInfo() {
  using T = TOVSearchFieldList;
  // Items is published under both "Items.Strings" and "Items", so either property name in a form
  // definition fills the same vector. ItemIndex is published as well.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TOVSearchFieldList", &ui::Component::staticClassInfo())
          .prop("Items.Strings", &T::Items)
          .prop("Items", &T::Items)
          .prop("ItemIndex", &T::ItemIndex)
          .build();
  return info;
}

// Registers only if no class of that name is found yet, so a second call changes nothing.
void registerSearchFieldList() {
  if (!ui::FindClass("TOVSearchFieldList"))
    ui::RegisterClass(TOVSearchFieldList::staticClassInfo());
}

std::optional<std::string> ov_SearchFieldExpression(const ui::Component* pFrame,
                                                    std::string_view pName) {
  if (!pFrame) return std::nullopt;
  const auto* captions = dynamic_cast<const ui::ComboBox*>(pFrame->FindComponent(pName));
  const auto* expressions = dynamic_cast<const TOVSearchFieldList*>(
      pFrame->FindComponent(std::string(pName) + "_Fields"));
  if (!captions || !expressions) return std::nullopt;
  // The caption list's ItemIndex picks the expression; the hidden list's own ItemIndex is not
  // read. With 3 captions, 2 expressions and index 2, the result is nothing.
  const int index = captions->ItemIndex;
  if (index < 0 || static_cast<size_t>(index) >= captions->Items.size() ||
      static_cast<size_t>(index) >= expressions->Items.size())
    return std::nullopt;
  return expressions->Items[static_cast<size_t>(index)];
}

}  // namespace records
