// The form-launch convention: a side-menu option's table text, or a table and
// form name, names the class of the screen to open.
#include <algorithm>
#include <string>

#include "core/SharedTypes.h"
#include "platform/base/Text.h"
#include "shell/FormLauncher.h"

namespace shell {

namespace {

// Separates the table part from the form part in an option's table text; only the first occurrence
// is used as the split point.
constexpr std::string_view kJoin = "__";

// Gives the first length characters of text, or the whole text when it is shorter.
std::string cut(std::string_view text, size_t length) {
  return std::string(text.substr(0, std::min(length, text.size())));
}

}  // namespace

TOVLaunchTarget ov_LaunchTargetOfOption(std::string_view pTable,
                                        std::string_view pRestrictionField) {
  TOVLaunchTarget t;
  const std::string table = base::trim(pTable);
  // A blank table text yields a target with an empty className, which the launcher treats as an
  // option that opens nothing.
  if (table.empty()) return t;
  const size_t join = table.find(kJoin);
  // A plain table such as "T040001" opens the record screen class "TFRMCADT040001", searches "
  // T040001 " with surrounding spaces, and looks up that table's key.
  if (join == std::string::npos) {
    t.className = "TFRMCAD" + table;
    t.linkedName = t.accessName = table;
    t.tableSearch = " " + table + " ";
    t.tableSearchSet = true;
    t.keyTable = table;
  } else if (table.find("__report") != std::string::npos) {
    const std::string name = base::trim(cut(std::string_view(table).substr(join + 2), 100));
    t.className = "TFRM" + name;
    t.linkedName = t.accessName = name;
    t.notRecord = true;
  } else {
    const std::string tablePart = base::trim(std::string_view(table).substr(0, join));
    const std::string formPart = base::trim(std::string_view(table).substr(join + 2));
    // With a table part, "T1__frmX" opens "TFRMCADfrmX", searches "T1" and looks up the key of
    // "T1".
    if (!tablePart.empty()) {
      t.className = "TFRMCAD" + formPart;
      t.linkedName = t.accessName = formPart;
      t.tableSearch = tablePart;
      t.tableSearchSet = true;
      t.keyTable = tablePart;
    } else {
      std::string name = formPart;
      // In the modal case the name comes from the whole text with every "__modal_" removed (8 is
      // its length), so "__modal_frmY" opens "TFRMfrmY" modally.
      if (table.find("__modal_") != std::string::npos) {
        name = table;
        for (size_t at; (at = name.find("__modal_")) != std::string::npos;) name.erase(at, 8);
        t.modal = true;
      }
      t.className = "TFRM" + name;
      t.linkedName = t.accessName = name;
      t.tableSearchSet = true;  // a form-only option searches no table
      t.notRecord = true;
    }
  }
  // A non-blank restriction field replaces the permission column, whatever branch ran above.
  if (!base::trim(pRestrictionField).empty()) t.accessName = base::trim(pRestrictionField);
  return t;
}

TOVLaunchTarget ov_LaunchTargetOfCall(std::string_view pTableName, std::string_view pFormFrameName,
                                      bool pIsMenuReport, bool pIsModal) {
  TOVLaunchTarget t;
  const std::string table = base::trim(pTableName);
  const std::string form = base::trim(pFormFrameName);
  // A report's name is the text after the first "__", or the whole table when there is none.
  if (pIsMenuReport) {
    const size_t join = table.find(kJoin);
    const std::string name = base::trim(join == std::string::npos ? table : table.substr(join + 2));
    t.className = "TFRM" + name;
    t.linkedName = t.accessName = name;
    t.notRecord = true;
  } else if (!form.empty()) {
    // A non-modal form prefers the record-screen class when one is registered under that name;
    // otherwise the plain "TFRM" class is used.
    if (pIsModal)
      t.className = "TFRM" + form;
    else
      t.className = (ui::FindAnyClass("TFRMCAD" + form) ? "TFRMCAD" : "TFRM") + form;
    t.linkedName = t.accessName = form;
    t.modal = pIsModal;
    t.notRecord = true;
  } else if (!table.empty()) {
    t.className = "TFRMCAD" + table;
    t.linkedName = t.accessName = table;
  }
  // The trimmed table becomes the search table on every route, including forms and reports and an
  // empty table.
  t.tableSearch = table;
  t.tableSearchSet = true;
  // Only a table without "__" has its key looked up.
  if (!table.empty() && table.find(kJoin) == std::string::npos) t.keyTable = table;
  return t;
}

std::string ov_BasicTableClass(const TOVLaunchTarget& target) {
  // The comparison is exact and case-sensitive against each basic table name; no match keeps the
  // target's own class.
  for (std::string_view basic : core::ARRAY_BASICS)
    if (target.linkedName == basic) return std::string(kBasicTableClass);
  return target.className;
}

std::string ov_SpanCaption(std::string_view pCaption) {
  const size_t open = pCaption.find("<span>");
  // With a caption such as "<i></i><span> Clients </span>", the text from after "<span>" (6
  // characters) up to the next "<" is kept and trimmed, giving "Clients".
  if (open == std::string_view::npos) return base::trim(pCaption);
  std::string_view rest = pCaption.substr(open + 6);
  return base::trim(rest.substr(0, rest.find('<')));
}

}  // namespace shell
