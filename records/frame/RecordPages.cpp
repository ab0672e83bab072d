/*
 * Switches a record form between its list and record pages, builds the list grid's hint, and
 * deletes a grid's saved settings on request. The page helpers look up pgBaseCadControl and the
 * named sheet by name at run time, and throw logic_error when either is missing. The record
 * variant also returns pgComplementData to its first page.
 */
#include "records/frame/RecordPages.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "toolkit/HintDirectives.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

void showPage(ui::Component& form, const char* page) {
  auto* pages = dynamic_cast<ui::PageControl*>(form.FindComponent("pgBaseCadControl"));
  auto* sheet = dynamic_cast<ui::TabSheet*>(form.FindComponent(page));
  if (!pages || !sheet)
    throw std::logic_error(form.ClassName() + " has no pgBaseCadControl page " + page);
  pages->setActivePage(sheet);
}

}  // namespace

void ov_ShowListPage(ui::Component& form, const char* page) {
  showPage(form, page);
}

void ov_ShowRecordPage(ui::Component& form, const char* page) {
  showPage(form, page);
  if (auto* inner = dynamic_cast<ui::PageControl*>(form.FindComponent("pgComplementData"));
      inner && inner->PageCount() > 0 && inner->Pages(0)->TabVisible)
    inner->setActivePageIndex(0);
}

std::string ov_ListGridHint(const ui::DBGrid& grid, std::string_view table, bool showPk) {
  const core::Tmm* m = core::mm();
  std::string hint = grid.Hint;
  // A hint that already has "fieldmasks:" is kept, and only the additions below are made to it.
  if (!has(hint, "fieldmasks:")) {
    const bool pageBar = m && m->CONFIG_LAYOUT_GRID_OV_PAGINATOR == "ON" &&
                         !has(hint, "nopaged|") && grid.Paged && !has(hint, "grid-paginator");
    hint = std::string("[[fieldmasks:grid-resize|") + (pageBar ? "grid-paginator|" : "") + "]]";
  }
  // The grid hides itself while the list is empty; the not-found panel
  // shows instead.
  hint = toolkit::ov_AddHintProperty("|state-visible:empty-false ds:dsSearchMaster", hint, false);
  if (showPk) hint = toolkit::ov_AddHintProperty("|showpk", hint, false);
  // The lowercased table is inserted right after "fieldmasks:". For example, table "Client" turns
  // "[[fieldmasks:grid-resize|]]" into "[[fieldmasks:table-client;grid-resize|]]".
  if (has(hint, "fieldmasks:") && !has(hint, "fieldmasks:table-")) {
    const size_t at = hint.find("fieldmasks:") + std::string_view("fieldmasks:").size();
    hint.insert(at, "table-" + core::ov_LowerText(std::string(table)) + ";");
  }
  return hint;
}

void ov_RemoveGridSettingsMarker(std::string_view prefix, std::string_view table) {
  const core::Tmm* m = core::mm();
  if (!m || m->APP_PATH_CONTROL.empty()) return;
  // The table came from the menu definitions; a name that is no plain one
  // names no settings file.
  if (table.empty() || table.find_first_of("/\\") != std::string_view::npos || has(table, ".."))
    return;
  namespace fs = std::filesystem;
  const fs::path folder(m->APP_PATH_CONTROL);
  const std::string name = std::string(prefix) + std::string(table) + ".cfg";
  std::error_code ec;
  // Both files are removed only when the marker exists. Removal errors are absorbed by ec and do
  // not throw.
  if (!fs::exists(folder / ("delete_" + name), ec)) return;
  fs::remove(folder / ("delete_" + name), ec);
  fs::remove(folder / name, ec);
}

}  // namespace records
