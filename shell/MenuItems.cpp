// The writers of menu definition lines and menu permission entries; see
// MenuItems.h.
#include "shell/MenuItems.h"

#include <exception>
#include <stdexcept>

#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"

namespace shell {
namespace {

// Stores text at index at, which must lie inside the array and after the
// empty element 0.
void store(std::vector<std::string>& list, int at, std::string text) {
  // Index 0 is refused as well as any index at or past the end. The message carries both numbers:
  // at 5 with a list of size 5 it reads "index 5 outside the menu array of 5".
  if (at < 1 || static_cast<size_t>(at) >= list.size())
    throw std::out_of_range("index " + std::to_string(at) + " outside the menu array of " +
                            std::to_string(list.size()));
  list[static_cast<size_t>(at)] = std::move(text);
}

// The item text and the exception text go into the log as they are. In the alert both are
// HTML-escaped, because that text is shown as markup. No alert is shown when there is no service
// data module.
void reportFailure(std::string_view title, std::string_view written, const std::exception& e) {
  base::logLine(std::string(">>> ") + std::string(title) + ": " + std::string(written) + " ( " +
                e.what() + " )");
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowSweetAlert(
        std::string(title),
        "Item: " + base::htmlEscape(written) + "( " + base::htmlEscape(e.what()) + " )", "error",
        nullptr, "", "");
}

}  // namespace

// Every language in the first group shares the English labels. Any value not listed, ltUNDEF
// included, reaches the default labels, so a letter request always has four labels to use.
TOVPermissionLabels ov_PermissionLabels(core::TOVLanguagesType pLang) {
  using namespace core;
  switch (pLang) {
    case lten_US:
    case lten_GB:
    case ltzn_CH:
    case ltin_ID:
    case ltth_TH:
    case lthi_IN:
      return {"Access", "Insert", "Edit", "Delete"};
    case ltfr_FR:
      return {"Accès", "Cadastre", "Éditer", "Supprimer"};
    case ltde_DE:
      return {"Zugang", "Kataster", "Redigieren", "Löschen"};
    case ltit_IT:
      return {"Accesso", "Catasto", "Redigere", "Cancellare"};
    case lttr_TR:
      return {"Erişim", "Kadastro", "Düzenlemek", "Silmek"};
    case ltru_RU:
      return {"Доступ", "Вставка", "Редактировать", "Удалить"};
    case ltar_SA:
      return {"عرض", "جديد", "تعديل", "حذف"};
    default:  // pt_BR, es_ES, and the languages without labels
      return {"Acessar", "Cadastrar", "Alterar", "Excluir"};
  }
}

void ov_BuildMenuItem(std::vector<std::string>& pMenuList, int& pSeq, int pLevel,
                      const std::string& pItem, const std::string& pTable,
                      const std::string& pRestrictionField, const std::string& pForm,
                      const std::string& pIcon, bool pModal, bool pHidden, bool pAskNewAfterPost,
                      bool pGenNextID_OnNew, bool pCloseButton, bool pDoNotShow, bool pMaster) {
  std::string line;
  try {
    // Level -1 starts the line with "-1". Any other level below 1 gets no marks. Level 2 with item
    // "Sales" starts "]]Sales".
    line = pLevel == -1 ? std::string("-1") : std::string(pLevel > 0 ? pLevel : 0, ']');
    line += pItem;
    if (!pIcon.empty()) line += " ico:" + pIcon;
    if (!pTable.empty()) line += " tbl:" + pTable;
    // The field falls back from the explicit one to the table, then to the form. With table
    // "clients" and no explicit field, " fld:clients" is written. If all three are empty, no "
    // fld:" appears.
    const std::string& field = !pRestrictionField.empty() ? pRestrictionField
                               : !pTable.empty()          ? pTable
                                                          : pForm;
    if (!field.empty()) line += " fld:" + field;
    if (pHidden) line += " hide:";
    if (pDoNotShow) line += " notshow:";
    if (pMaster) line += " m:";
    if (pAskNewAfterPost) line += " asknew:";
    if (pGenNextID_OnNew) line += " genid:";
    // Unlike the other flags, "closebtn:" is written when the close button is not wanted.
    if (!pCloseButton) line += " closebtn:";
    if (!pForm.empty()) line += std::string(" frm:") + (pModal ? "modal_" : "") + pForm;
    // store runs before the increment. A throw skips the increment, so pSeq still names the slot
    // that failed.
    store(pMenuList, pSeq, line);
    ++pSeq;
  } catch (const std::exception& e) {
    // The report holds as much of the line as was built before the throw.
    reportFailure("ov_BuildMenuItem", line, e);
  }
}

void ov_BuildMenuItemPermission(std::vector<std::string>& pMenuList, int pSeq, int& pSeqPerm,
                                const std::string& pItem) {
  // The caller has already moved pSeq past the definition line. For that reason the entries refer
  // to pSeq - 1: with pSeq 47, each entry starts "46.".
  const std::string prefix = std::to_string(pSeq - 1) + ".";
  std::vector<std::string> entries;
  // Only the text between the first '<' and the next '>' counts. If either mark is missing,
  // letters stays empty and the whole item becomes one entry.
  const size_t open = pItem.find('<');
  const size_t close = open == std::string::npos ? open : pItem.find('>', open);
  const std::string_view letters = close == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(pItem).substr(open + 1, close - open - 1);
  // One of the five letters is enough to select letter mode; other characters inside the marks are
  // ignored. "<AX>" gives only the Access entry.
  if (letters.find_first_of("AIEDM") != std::string_view::npos) {
    const core::Tmm* m = core::mm();
    // Without a main module the language is ltUNDEF, which gets the default labels.
    const TOVPermissionLabels labels = ov_PermissionLabels(m ? m->varLT_Lang : core::ltUNDEF);
    const std::pair<char, std::string_view> order[] = {{'A', labels.Access},
                                                       {'I', labels.Insert},
                                                       {'E', labels.Edit},
                                                       {'D', labels.Delete},
                                                       {'M', kMasterPermissionLabel}};
    // Entries follow this fixed order, not the order of the request. "<EA>" writes Access first,
    // then Edit, at consecutive slots.
    for (const auto& [letter, label] : order)
      if (letters.find(letter) != std::string_view::npos)
        entries.push_back(prefix + std::string(label));
  } else {
    entries.push_back(prefix + pItem);
  }
  // Each entry uses the next permission slot.
  for (std::string& entry : entries) {
    try {
      store(pMenuList, pSeqPerm, entry);
      ++pSeqPerm;
    } catch (const std::exception& e) {
      reportFailure("ov_BuildMenuItemPermission", entry, e);
      // The first entry that cannot be stored ends the loop. pSeqPerm stays at that slot, and the
      // entries after it are not attempted.
      return;
    }
  }
}

}  // namespace shell
