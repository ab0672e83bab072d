// ov_FillSearchFieldsCRUD: fills a record screen's search-field lists (the
// captions and, on the server only, their column expressions) and a report
// menu's report list (captions and report form names).
#include <string>
#include <vector>

#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "records/frame/SearchFieldList.h"

namespace core {
namespace {

// The operator "Contém" (contains) of the first filter's operator list.
constexpr int kContainsOperator = 6;

// A list of the frame: its entries and selection, whatever its kind.
struct ListRef {
  ui::ComboBox* combo = nullptr;
  ui::ListBox* listBox = nullptr;
  records::TOVSearchFieldList* fields = nullptr;

  explicit operator bool() const { return combo || listBox || fields; }
  void fill(const std::string& entry, bool reset) const {
    withItems([&](auto& items, auto& index) {
      if (!reset) {
        items.push_back(entry);
        return;
      }
      items = std::vector<std::string>(1, std::string());
      select(items, index, -1);
    });
  }

  std::size_t size() const {
    std::size_t n = 0;
    withItems([&](auto& items, auto&) { n = items.size(); });
    return n;
  }
  void select(int at) const {
    withItems([&](auto& items, auto& index) { select(items, index, at); });
  }

 private:
  // f(items, index) on the list's members, whatever their types.
  template <class F>
  void withItems(F&& f) const {
    if (combo) f(combo->Items, combo->ItemIndex);
    if (listBox) f(listBox->Items, listBox->ItemIndex);
    if (fields) f(fields->Items, fields->ItemIndex);
  }
  template <class Items, class Index>
  void select(const Items& items, Index& index, int at) const {
    index = at;
    if (combo)
      combo->Text = at >= 0 && static_cast<size_t>(at) < items.size()
                        ? items[static_cast<size_t>(at)]
                        : std::string();
  }
};

ListRef shownList(ui::Component* frame, std::string_view name) {
  ui::Component* c = frame->FindComponent(name);
  if (auto* combo = dynamic_cast<ui::ComboBox*>(c)) return {combo, nullptr, nullptr};
  if (auto* list = dynamic_cast<ui::ListBox*>(c)) return {nullptr, list, nullptr};
  if (auto* list = dynamic_cast<records::TOVSearchFieldList*>(c)) return {nullptr, nullptr, list};
  return {};
}

// An expression list: server-side only. A browser control of that name would
// publish the expressions, so it is left alone.
ListRef expressionList(ui::Component* frame, std::string_view name) {
  ui::Component* c = frame->FindComponent(name);
  if (auto* list = dynamic_cast<records::TOVSearchFieldList*>(c)) return {nullptr, nullptr, list};
  if (c)
    base::logLine(">>> ov_FillSearchFieldsCRUD: " + std::string(name) + " of " + frame->Name +
                  " is a " + c->ClassName() + ", not a TOVSearchFieldList: left empty");
  return {};
}

}  // namespace

void tdm_ov::ov_FillSearchFieldsCRUD(ui::Component* pFrame, const std::string& pName,
                                     const std::string& pField, const std::string& pDescription) {
  if (!pFrame) return;
  const std::string name = base::asciiLower(pName);
  const bool reset = pField.empty();

  if (name == "lbxreportoptions") {
    shownList(pFrame, pName).fill(pField, reset);
    shownList(pFrame, "cbxModelReport_form").fill(pDescription, reset);
    return;
  }

  const bool firstFilter = name == "cbxsearchcrudfield1";
  shownList(pFrame, pName).fill(pDescription, reset);
  if (firstFilter) {
    shownList(pFrame, "cbxSearchCRUDField2").fill(pDescription, reset);
    // The second entry, the first column after the code, is chosen from the
    // second call on; the expression lists follow the same index.
    for (const char* filter : {"cbxSearchCRUDField1", "cbxSearchCRUDField2"}) {
      const ListRef shown = shownList(pFrame, filter);
      if (!shown) continue;
      const int at = shown.size() > 1 ? 1 : 0;
      shown.select(at);
      if (const ListRef hidden = expressionList(pFrame, std::string(filter) + "_Fields"))
        hidden.select(at);
    }
  }
  if (const ListRef op = shownList(pFrame, "cbxSearchCRUDOpt1");
      op && static_cast<size_t>(kContainsOperator) < op.size())
    op.select(kContainsOperator);

  if (firstFilter) {
    expressionList(pFrame, "cbxSearchCRUDField1_Fields").fill(pField, reset);
    expressionList(pFrame, "cbxSearchCRUDField2_Fields").fill(pField, reset);
  } else if (name == "cbxsearchcrudfielddate") {
    expressionList(pFrame, "cbxSearchCRUDFieldDate_Fields").fill(pField, reset);
  }
}

std::string tdm_ov::ov_ExtEvtKeyDownOnlyNumbers() {
  // Backspace, tab, enter, end, home, left, right, insert, delete, the
  // digits and the keypad digits.
  return "function keydown(sender, e, eOpts) {"
         " var k = e.keyCode;"
         " var ok = k == 8 || k == 9 || k == 13 || (k >= 35 && k <= 37) || k == 39 ||"
         " k == 45 || k == 46 || (k >= 48 && k <= 57) || (k >= 96 && k <= 105);"
         " if (!ok) e.preventDefault(); }";
}

}  // namespace core
