// The grid set-up of the data grids a form or frame owns: entries for the
// action columns of the grid's query and the decision whether the columns
// are fitted to the grid's width. It stays in the toolkit, below the record
// screens, because the toolkit's layout passes call it.
#include <string>

#include "core/MainModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/data/TextFold.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "toolkit/GridRefresh.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"

namespace toolkit {

namespace {

constexpr size_t kAliasSearchLimit = 5000;

bool sizingGrid(const ui::DBGrid& grid) {
  return textContains(grid.Hint, "grid-resize") || textContains(grid.Hint, "grid-fm-rs!");
}

// A word read as a whole number, or fallback.
int numberOr(std::string_view word, int fallback) {
  auto n = base::parseInt(word);
  return n && *n >= -100000 && *n <= 100000 ? static_cast<int>(*n) : fallback;
}

// Appends an entry for each action column ("... as ovAction_name") of the
// query that the hint has none for; returns the head of the hint, the part
// the entries were added to.
std::string addActionEntries(ui::DBGrid& grid, const std::string& sql) {
  const std::string hint = grid.Hint;
  std::string head, tail;
  const std::string end = base::trim(hint.size() > 3 ? hint.substr(hint.size() - 3) : hint);
  if (end.find(';') != std::string::npos) {
    head = base::trim(hint.substr(0, hint.size() >= 2 ? hint.size() - 2 : 0));
  } else {
    const size_t last = hint.rfind("]];");
    tail = last == std::string::npos ? std::string() : hint.substr(last + 3);
    head = tail.empty() ? hint : core::replaceAll(hint, tail, "");
  }
  if (textContains(head, "width:default")) return head;
  const std::string lowerSql = data::FoldCase(sql);
  const bool sameLength = lowerSql.size() == sql.size();
  size_t from = 0;
  for (size_t at = sql.find("ovAction_"); at != std::string::npos;
       at = sql.find("ovAction_", at + 1)) {
    const std::string_view window =
        std::string_view(sameLength ? lowerSql : sql).substr(from, kAliasSearchLimit);
    const size_t alias = window.find("as ovaction_");
    if (alias == std::string_view::npos) break;
    const size_t nameAt = from + alias + std::string_view("as ovaction_").size();
    from = nameAt;
    std::string name = firstWordOf(std::string_view(sql).substr(nameAt));
    if (name.empty()) continue;
    const size_t comma = name.find(',');
    if (comma != std::string::npos) name = name.substr(0, comma);
    if (name.empty() ||
        textContains(data::FoldCase(head + tail), "ovaction_" + data::FoldCase(name)))
      continue;
    head += "ovAction_" + name + "[[title:|width:default]];";
  }
  grid.Hint = head + tail;
  return head;
}

// The most columns the grid may have to be fitted, by device.
int fitThreshold(const std::string& fitting, const core::Tmm& m) {
  auto variant = [&fitting](std::string_view key, int fallback) {
    const int at = ov_PosHintProperty(key, fitting);
    if (at == 0) return fallback;
    return numberOr(firstWordOf(std::string_view(fitting).substr(at - 1 + key.size())), fallback);
  };
  if (m.varB_Mobile_Screen && m.varB_Mobile_Screen_Portrait) return variant("mobile-v-", 5);
  if (m.varB_Mobile_Screen && m.varB_Mobile_Screen_Landscape) return variant("mobile-h-", 8);
  if (m.varB_Mobile_Screen) return variant("mobile-", 5);
  return numberOr(firstWordOf(fitting), -2);
}

// The grid's columns counted once per name, less those the hint hides on
// this device.
int visibleColumns(ui::DBGrid& grid, const core::Tmm& m) {
  const bool phone = m.varB_Mobile_Screen;
  const bool upright = phone && m.varB_Mobile_Screen_Portrait;
  const bool sideways = phone && m.varB_Mobile_Screen_Landscape;
  std::string counted;
  int count = 0;
  std::string rest = data::FoldCase(grid.Hint);
  ui::DBGridColumns& columns = grid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    const std::string name = data::FoldCase(columns[i].FieldName);
    const std::string plain = data::FoldCase(core::RemoveAccents(columns[i].FieldName));
    if (counted.find(plain) == std::string::npos) {
      ++count;
      counted += plain + " ";
    }
    const size_t at = rest.find(name + "[[");
    if (name.empty() || at == std::string::npos) continue;
    rest = rest.substr(at + 2);
    const size_t close = rest.find("]]");
    std::string entry = rest.substr(0, close);
    entry = entry.substr(std::min(entry.size(), entry.find("[[") + 2));
    for (size_t start = 0; start <= entry.size();) {
      const size_t bar = std::min(entry.find('|', start), entry.size());
      const std::string item = entry.substr(start, bar - start) + " ";
      start = bar + 1;
      if (!textContains(item, "visible:")) continue;
      const bool hides = (upright && textContains(item, "visible:false mobile-v ")) ||
                         (sideways && textContains(item, "visible:false mobile-h ")) ||
                         (phone && textContains(item, "visible:false mobile ")) ||
                         (!phone && base::trim(item.substr(item.find("visible:") + 8)) == "false");
      if (hides) --count;
    }
  }
  return count;
}

}  // namespace

void ov_DBGridUpdate(ui::DBGrid* pGrid, bool, bool pCheckForceFit) {
  if (!pGrid || base::iequals(pGrid->Name, "dbgExport")) return;
  const core::Tmm* m = core::mm();
  if (!m) return;
  std::string head;
  auto* query = dynamic_cast<data::Query*>(pGrid->DataSet());
  const bool actions = query && textContains(query->SQL(), "ovAction_");
  if (actions) head = addActionEntries(*pGrid, query->SQL());
  if (!pGrid->DataSet()) return;
  // The action columns hold the buttons the grid query's own text makes.
  if (actions)
    for (int i = 0; i < pGrid->Columns().Count(); ++i)
      if (ui::DBGridColumn& column = pGrid->Columns()[i];
          data::FoldCase(column.FieldName).starts_with("ovaction_"))
        column.Html = true;
  std::string fitting = head;
  if (const size_t at = pGrid->Hint.find("grid-forcefit:"); at != std::string::npos) {
    fitting = pGrid->Hint.substr(at + std::string_view("grid-forcefit:").size());
    fitting = fitting.substr(0, fitting.find('|')) + " ";
  }
  int threshold = fitThreshold(fitting, *m);
  const int count = visibleColumns(*pGrid, *m);
  if (threshold == -2) threshold = count;
  if (!textContains(pGrid->Hint, "grid-noforcefit") && pCheckForceFit && count > 0)
    pGrid->ForceFit = count <= threshold;
}

void ov_DBGridUpdateAll(ui::Component* pObj, bool pRefresh, bool pRefreshPaginator,
                        bool pCheckForceFit) {
  if (!dynamic_cast<ui::Form*>(pObj) && !dynamic_cast<ui::Frame*>(pObj)) return;
  if (pRefreshPaginator) return;
  for (const auto& c : pObj->ownedComponents())
    if (auto* grid = dynamic_cast<ui::DBGrid*>(c.get()); grid && sizingGrid(*grid))
      ov_DBGridUpdate(grid, pRefresh, pCheckForceFit);
}

}  // namespace toolkit
