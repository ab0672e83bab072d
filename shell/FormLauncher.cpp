#include "shell/FormLauncher.h"

#include <algorithm>
#include <random>

#include "core/DatabaseFailure.h"
#include "core/HtmlText.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/Session.h"
#include "platform/ui/TreeMenu.h"
#include "toolkit/HintDirectives.h"

namespace shell {

namespace {

// Where the support-ticket option leads.
constexpr std::string_view kSupportTicketSite = "https://suporte.orventaplisto.example/";
constexpr int kDefaultTabLimit = 5;

std::string lower(std::string_view text) {
  return core::ov_LowerText(text);
}

// A component of the frame by name, when it is of type T.
template <class T>
T* partOf(const ui::Component& frame, std::string_view name) {
  return dynamic_cast<T*>(frame.FindComponent(name));
}

// A tab's screen: the tab's name from its fifth character.
std::string screenNameOfTab(const ui::Component& tab) {
  return tab.Name.size() > 4 ? tab.Name.substr(4, 100) : std::string();
}

// The record code and mode written on ed_CodMaster.
void writeOpenMode(ui::Component& frame, core::TOVAddFormParamType mode, int record) {
  if (mode == core::aftNone) return;
  auto* code = partOf<ui::Edit>(frame, "ed_CodMaster");
  if (!code) return;
  code->Hint = std::to_string(record);
  if (mode == core::aftShow) code->Tag = -1;
  if (mode == core::aftEdit) code->Tag = -2;
  if (mode == core::aftShowReg) code->Tag = -3;
}

void clickButton(ui::Component& frame, std::string_view name) {
  if (auto* button = partOf<ui::Button>(frame, name)) button->Click();
}

// A screen already open: searches the record it was asked for.
void searchOpenScreen(ui::Component& frame) {
  auto* code = partOf<ui::Edit>(frame, "ed_CodMaster");
  const std::string record = code ? code->Hint : std::string();
  const auto value = base::parseInt(base::trim(record));
  if (value && *value != 0) {
    if (auto* field = partOf<ui::ComboBox>(frame, "cbxSearchCRUDField1");
        field && !field->Items.empty()) {
      field->ItemIndex = 0;
      field->Text = field->Items.front();
    }
    auto* grid = partOf<ui::Control>(frame, "dbgSearchCRUD");
    const bool quick = grid && grid->Hint.find("model-crud:1") != std::string::npos;
    if (auto* edit = partOf<ui::Edit>(frame, quick ? "edQuickSearch" : "edSearchCRUD1"))
      edit->Text = record;
    clickButton(frame, quick ? "btnQuickSearch" : "btnSearchCRUD");
    if (auto* edit = partOf<ui::Edit>(frame, "edSearchCRUD1")) edit->Text.clear();
  } else {
    clickButton(frame, "btnSearchCRUD");
  }
}

// The name a basic-table screen's frame takes.
std::string basicTableFrameName(const TOVLaunchTarget& target) {
  return "frmCad" + target.linkedName;
}

// The tab's tag when it was not opened from a menu node: -(a + b), a from 1
// to 100 and b from 1 to 200.
long long randomTabTag() {
  std::random_device device;
  std::uniform_int_distribution<int> a(1, 100), b(1, 200);
  return -(a(device) + b(device));
}

}  // namespace

void TOVFormLauncher::ov_AddFormFrameInTab(ui::TreeMenu* pMenu, const std::string& pFormFrameTitle,
                                           const std::string& pTableName,
                                           const std::string& pFormFrameName, bool pIsMenuReport,
                                           bool pIsModal, core::TOVAddFormParamType pCallFormOp,
                                           int pRecord, ui::Control* pParent, bool pSync,
                                           bool pCloseMenu) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  ui::Form* mainForm = host_.mainForm;
  if (!m || !dm || !mainForm) return;
  ui::PageControl* pages = m->oPgGeneral;

  // 1. A launch starts afresh.
  if (auto* lookup =
          dynamic_cast<ui::Form*>(core::sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
  m->varC_FieldMasks.clear();
  m->varC_SelectedItem_FSideMenu.clear();
  m->varC_PK_MasterTable.clear();
  m->varC_LinkedFormFrame.clear();
  const core::rgSide_Menu* record = nullptr;
  std::string optionText;  // the permission form name and the tab caption
  std::string caption;     // compared with the open tabs' captions
  std::string table = pTableName;
  std::string form = pFormFrameName;
  bool addRoute = false;
  TOVLaunchTarget target;

  auto findRecord = [&](auto matches) -> const core::rgSide_Menu* {
    m->varI_NumMenu = static_cast<int>(m->varA_FSideMenu.size());
    for (size_t i = 1; i < m->varA_FSideMenu.size(); ++i)
      if (matches(m->varA_FSideMenu[i])) return &m->varA_FSideMenu[i];
    return nullptr;
  };

  // 2. Add-button and record routes: the option of the table (and form).
  if (table.find("_ADD") != std::string::npos || pRecord > 0) {
    addRoute = table.find("_ADD") != std::string::npos;
    for (size_t at; (at = table.find("_ADD")) != std::string::npos;) table.erase(at, 4);
    if (size_t join = table.find("__"); join != std::string::npos) table.erase(join);
    if (size_t dash = table.find('-'); dash != std::string::npos) {
      form = base::trim(table.substr(dash + 1, 100));
      table = table.substr(0, dash);
    }
    const std::string key = base::trim(form.empty() ? table : table + "__" + form);
    m->varC_Table_Search = table;
    record = findRecord([&](const core::rgSide_Menu& r) { return lower(r.Table) == lower(key); });
    if (record) {
      optionText = record->Option;
      m->varB_Processed = true;
    }
  }

  ui::TreeNode* node = nullptr;
  if (pMenu) {
    // 3. Menu route: the option of the selected node.
    node = pMenu->Selected();
    if (!node) return;
    optionText = lower(base::trim(node->Text));
    caption = ov_SpanCaption(node->Text);
    m->varC_Table_Search.clear();
    m->varB_Processed = false;
    record = findRecord([&](const core::rgSide_Menu& r) { return lower(r.Option) == optionText; });
    if (record) {
      try {
        target = ov_LaunchTargetOfOption(record->Table, record->RestrictionField);
        m->varC_SelectedItem_FSideMenu = record->Option;
        m->varB_Processed = true;
      } catch (const std::exception& e) {
        m->varC_LastErrorMsg += " " + m->MSG_ERROR + ": " + core::ov_ErrorHtml(e, "menu option");
        dm->ov_ShowError(
            "<h2 style=\"color: gray;text-align: center;\">Failed to trigger option in menu( "
            "index:" +
                std::to_string(record - m->varA_FSideMenu.data()) + ") !</h2><br>" +
                m->varC_LastErrorMsg + "<br><br>" + m->MSG_CONTACT_SUPPORT,
            360, 360);
        throw ui::EAbort();
      }
    }
  } else {
    // 4. The other routes.
    target = ov_LaunchTargetOfCall(table, form, pIsMenuReport, pIsModal);
    if (record) {
      m->varC_SelectedItem_FSideMenu = record->Option;
    } else if (!pFormFrameTitle.empty()) {
      optionText = form.empty() ? lower(pFormFrameTitle) : pFormFrameTitle;
      m->varC_SelectedItem_FSideMenu = pFormFrameTitle;
    } else {
      optionText = form.empty() ? table : form;
      m->varC_SelectedItem_FSideMenu = core::ov_StrCaptalize(table);
    }
    caption = optionText;
  }
  if (target.tableSearchSet) m->varC_Table_Search = target.tableSearch;
  m->varC_LinkedFormFrame = target.linkedName;
  // The key cache holds a table under the name it was asked with, and the
  // record screen reads it by the lower-cased name ("T040001" in the menu).
  if (!target.keyTable.empty())
    m->varC_PK_MasterTable = dm->ov_GetPrimaryKey(lower(target.keyTable));

  // 5. Nothing to open: only the support-ticket option does something.
  if (target.className.empty()) {
    if (!m->MNU_OTHERS_OPEN_TICKET.empty() &&
        ov_SpanCaption(optionText) == lower(m->MNU_OTHERS_OPEN_TICKET))
      dm->ov_OpenLink(kSupportTicketSite, "_blank");
    return;
  }

  // 6. Busy from here on.
  ui::ShowMask(*mainForm, "");
  if (pSync)
    if (ui::Session* s = ui::Session::current()) s->flush();
  auto stop = [&] {
    ui::HideMask(*mainForm);
    throw ui::EAbort();
  };
  m->varC_FormSource_Search = target.className;
  if (pMenu && host_.menuToggle) host_.menuToggle();
  const std::string className = ov_BasicTableClass(target);

  // 7. Re-use the tab that shows the option already.
  if (pages) {
    const std::string wanted = lower(ov_SpanCaption(caption));
    for (int i = 0; i < pages->PageCount(); ++i) {
      ui::TabSheet* page = pages->Pages(i);
      if (!page->TabVisible || lower(ov_SpanCaption(page->Caption)) != wanted) continue;
      pages->setActivePage(page);
      dm->ov_BootStrapRender(mainForm, false, nullptr);
      if (pCallFormOp != core::aftNone)
        if (ui::Component* frame = mainForm->FindComponent(screenNameOfTab(*page))) {
          writeOpenMode(*frame, pCallFormOp, pRecord);
          searchOpenScreen(*frame);
        }
      ui::HideMask(*mainForm);
      return;
    }
  }

  // 8. A node whose tab is open under another caption opens nothing new. The
  // node's Data may hold something else before its first launch: only a tab
  // that names the node as its own counts.
  if (node && node->Data != 0 && mainForm->session()) {
    auto* held =
        dynamic_cast<ui::TabSheet*>(mainForm->session()->findById(static_cast<int>(node->Data)));
    if (held && held->Tag == node->id() && held->TabVisible) {
      ui::HideMask(*mainForm);
      return;
    }
  }
  const int pageCount = pages ? pages->PageCount() : 0;
  m->varC_FieldMasks.clear();
  m->varC_SearchWhere.clear();
  m->varC_SearchOrder.clear();
  m->varC_StatusSearch.clear();
  m->varC_Selected_FormFrame = optionText;

  // 9. One screen at a time besides the first tab. The screen goes only
  // when it holds no record being edited: else it stays and nothing opens.
  if (pages && base::iequals(m->CONFIG_LAYOUT_TAB_OFF, "ON") && pages->ActivePageIndex() > 0)
    if (ui::TabSheet* active = pages->ActivePage())
      if (dm->ov_CloseTab(mainForm, pages->Name, active->Name)) stop();

  // 10. Master options ask for the administrator password.
  if (record && record->Master) {
    dm->ov_ShowInputBox("Admin Access", "Admin Password", "", "", "", true);
    const core::AdminPasswordCheck check = core::checkAdminPassword(
        m->varC_InputBox_Result1, m->varC_UserPassAdmin, "a master option");
    m->varC_InputBox_Result1.clear();
    if (!check.accepted) {
      dm->ov_ShowWarning(check.wait > 0 ? core::waitMessage(m->MSG_LOGIN_WAIT, check.wait)
                                        : m->MSG_INVALID_PASSWORD,
                         360, 360);
      stop();
    }
  }

  // 11. The user's access permission.
  if (!dm->ov_PermissionVerify(optionText, base::trim(target.accessName), 1, true, true)) stop();

  // 12. The open-tab limit; the first tab counts. It counts tabs only: a
  // link option, a modal form or a screen put into a container opens none.
  const ui::ClassInfo* cls = ui::FindAnyClass(className);
  const bool isFrame = cls && cls->inheritsFrom("TUniFrame");
  const bool isModal = target.modal || pIsModal;
  const bool opensTab = cls && pages && !pParent && !(isModal && !isFrame);
  const auto setting = base::parseInt(base::trim(m->CONFIG_LAYOUT_TAB_MAX_OPENED));
  const long long limit = setting ? *setting : kDefaultTabLimit;
  if (opensTab && limit < pageCount) {
    ui::HideMask(*mainForm);
    std::string text = m->MSG_BUGERROR_MAX_TAB_OPENED;
    if (size_t at = text.find("%s"); at != std::string::npos)
      text.replace(at, 2, std::to_string(limit));
    dm->ov_ShowSweetAlertSimple(text);
    throw ui::EAbort();
  }

  // Names of new tabs and screens: unique for the session's life, taken
  // only by a launch that gets this far.
  int screenNumber = pageCount;
  if (host_.lastScreenNumber) {
    screenNumber = std::max(pageCount, *host_.lastScreenNumber + 1);
    *host_.lastScreenNumber = screenNumber;
  }
  const std::string suffix = "__" + std::to_string(screenNumber);

  // 13. The class, or the address of a link option.
  m->varC_LastErrorMsg = m->MSG_BUGERROR_MENU_DO_NOT_EXIST;
  bool unregistered = false;
  ui::TabSheet* tab = nullptr;
  try {
    if (!cls && className.find("link:") != std::string::npos) {
      const size_t at = className.find("link:");
      dm->ov_OpenLink(base::trim(className.substr(at + 5, 200)), "_blank");
      m->varC_LastErrorMsg.clear();
    } else if (!cls) {
      unregistered = true;
    } else {
      // 14. A new tab for the screen.
      if (opensTab) {
        tab = ui::make<ui::TabSheet>(mainForm);
        tab->setPageControl(pages);
        tab->Closable = true;
        if (record && !record->CloseBtn) {
          // No close cross, and no close from the browser either.
          tab->Hint = "[[closebtn:false]]";
          tab->Closable = false;
        }
        if (host_.tabClose) tab->event("OnClose") = host_.tabClose;
        tab->Tag = node ? node->id() : randomTabTag();
        tab->Caption = core::ov_CamelCase(core::ov_StripHtmlTags(optionText));
        // Named after its screen: the basic tables share one class, and the
        // in-use check finds the frame by the tab's name.
        tab->Name =
            "tab" +
            (className == kBasicTableClass ? "T" + basicTableFrameName(target) : className) +
            suffix;
        pages->setActivePage(tab);
        tab->AddCls("slide_in");
        dm->ov_ScreenUpdate(true);
      }

      if (isFrame) {
        // 15. A frame: in the new tab or inside the container.
        ui::Frame* frame = nullptr;
        if (pParent)
          for (ui::Control* child : pParent->Controls())
            if (base::iequals(child->Name, className.substr(1)) && dynamic_cast<ui::Frame*>(child))
              frame = static_cast<ui::Frame*>(child);
        if (!frame) {
          try {
            frame = static_cast<ui::Frame*>(ui::instantiate(*cls, mainForm));
            frame->fireCreate();
          } catch (const ui::EAbort&) {
            throw;
          } catch (const std::exception& e) {
            const std::string message = core::ov_ErrorHtml(e, "screen creation");
            m->varC_LastErrorMsg =
                message.find("Unregistered") != std::string::npos
                    ? m->MSG_BUGERROR_MENU_DO_NOT_EXIST + " " + m->MSG_ERROR + ": " + message
                    : m->MSG_ERROR + ": " + message;
            if (frame) frame->Free();
            frame = nullptr;
          }
        }
        if (frame) {
          if (className == kBasicTableClass) frame->Name = basicTableFrameName(target);
          frame->Align = ui::TAlign::alClient;
          if (tab) {
            frame->Name += suffix;
            frame->setParent(tab);
          } else if (pParent) {
            frame->setParent(pParent);
            frame->Width = pParent->Width;
            frame->Height = pParent->Height;
            if (m->varC_FormsInParent.find(";" + frame->Name + " ") == std::string::npos)
              m->varC_FormsInParent += ";" + frame->Name + " ";
          }
          frame->Tag = addRoute ? 1 : 0;
          m->varC_FormSource_Search = frame->Name;
          writeOpenMode(*frame, pCallFormOp, pRecord);
          if (pCallFormOp == core::aftInsert) frame->Tag = 1;
          if (record) {
            if (auto* e = partOf<ui::Edit>(*frame, "ed_GenNextID_OnNew"))
              e->Text = record->GenID ? "true" : "false";
            if (auto* e = partOf<ui::Edit>(*frame, "ed_AskNewRec_AfterPost"))
              e->Text = record->AskNew ? "true" : "false";
          }
          if (addRoute)
            if (auto* e = partOf<ui::Edit>(*frame, "ed_Table_ItemSel")) e->Hint = "add;";
          if (!target.notRecord || table.find("__report") != std::string::npos ||
              (record && record->Table.find("__report") != std::string::npos))
            if (auto* title = partOf<ui::Label>(*frame, "labTitleForm"))
              title->Caption = core::ov_StripHtmlTags(optionText);
        }
      } else {
        // 16. A form: in the new tab or the container, or modal.
        auto* newForm = static_cast<ui::Form*>(ui::instantiate(*cls, nullptr));
        newForm->fireCreate();
        if (!isModal) {
          newForm->Name += suffix;
          if (tab || pParent) newForm->setParent(tab ? static_cast<ui::Control*>(tab) : pParent);
          newForm->Align = ui::TAlign::alClient;
          m->varC_FormSource_Search = newForm->Name;
          newForm->Show();
        } else {
          m->varC_FormSource_Search = newForm->Name;
          if (toolkit::ov_GetHintProperty("modal:", newForm->Hint).empty() &&
              newForm->Hint.find("modal:") == std::string::npos)
            newForm->Hint = toolkit::ov_SetHintProperty("", "modal:", newForm->Hint, false);
          m->varC_Form_Modal = newForm;
          newForm->ShowModal([](int) {
            if (core::Tmm* mm = core::mm()) mm->varC_Form_Modal = nullptr;
          });
        }
      }

      // 17. Finish.
      if (pages) {
        const int offset = m->varB_Mobile_Screen ? 1 : 6;
        m->varI_TabIni = std::max(0, pages->PageCount() - 1 - offset);
      } else {
        m->varI_TabIni = 0;
      }
      if (node && tab) node->Data = tab->id();
      if (pCloseMenu && mainForm->FindComponent("paLayoutMainMenu") && host_.updateMainControls)
        host_.updateMainControls();
      if (m->varC_LastErrorMsg == m->MSG_BUGERROR_MENU_DO_NOT_EXIST) m->varC_LastErrorMsg.clear();
    }
  } catch (const ui::EAbort&) {
    ui::HideMask(*mainForm);
    throw;
  } catch (const std::exception& e) {
    m->varC_LastErrorMsg += " " + m->MSG_ERROR + ": " + core::ov_ErrorHtml(e, "screen opening");
  }

  // 18. Done: any error is shown.
  ui::HideMask(*mainForm);
  if (!m->varC_LastErrorMsg.empty()) {
    std::string message = m->varC_LastErrorMsg + "<br><br>" + m->MSG_CONTACT_SUPPORT;
    if (unregistered)
      message =
          "<h2 style=\"color: gray;text-align: center;\">Failed to trigger option in menu "
          "!</h2><br>"
          "<strong>MESSAGE</strong><br><hr>Unregistered Class<strong>" +
          base::htmlEscape(className) + "</strong><br><br>" + message;
    dm->ov_ShowError(message, 360, 360);
  }
}

}  // namespace shell
