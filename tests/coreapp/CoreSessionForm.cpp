/*
 * Shows, one label per topic, what the session's main module and service data module hold once the
 * form is created: module count, masks, paths, device and browser flags, the user and company, and
 * the upload folder. If either module is missing, FormCreate writes only "modules missing" and
 * stops. The company button asks the service module for the default paths with the typed document
 * and shows the resulting company path. The ping button counts in the form's Tag, so each answer
 * differs from the last.
 */
#include "tests/coreapp/CoreSessionForm.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/Session.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreSession::staticClassInfo() {
  using T = TfrmCoreSession;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreSession", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreSession.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnCompanyClick", &T::btnCompanyClick)
          .handler("btnPingClick", &T::btnPingClick)
          .build();
  return info;
}

// Throws rather than returning null, so a form definition without the label fails at the first
// look-up.
ui::Label& TfrmCoreSession::label(const char* name) {
  auto* found = dynamic_cast<ui::Label*>(FindComponent(name));
  if (!found) throw std::logic_error(std::string("no label ") + name);
  return *found;
}

void TfrmCoreSession::FormCreate(ui::Component*) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) {
    label("labModules").Caption = "modules missing";
    return;
  }
  // Tests shorten the time-out and its extension; the product keeps them.
  if (const char* text = std::getenv("OV_TEST_SESSION_TIMEOUT_MS"); text && *text) {
    if (auto ms = base::parseInt(text); ms && *ms > 0) {
      session()->setTimeout(std::chrono::milliseconds(*ms));
      m->sessionTimeoutExtension = std::chrono::milliseconds(*ms);
    }
  }

  int serviceModules = 0;
  // Counts every session module that inherits from tdm_ov; the printed address lets two readings
  // show whether they came from the same instance.
  for (ui::DataModule* module : session()->modules())
    if (module->InheritsFrom("tdm_ov")) ++serviceModules;
  std::ostringstream modules;
  modules << "main=" << session()->mainModule()->ClassName() << " services=" << serviceModules
          << " created=" << (dm->created() ? "yes" : "no")
          << " id=" << static_cast<const void*>(dm);
  label("labModules").Caption = modules.str();

  // Ten masks joined by "|" in a fixed order; an empty mask shows as two adjacent bars.
  label("labMasks").Caption = m->varC_Mask_Date + "|" + m->varC_Mask_Time + "|" +
                              m->varC_Mask_Phone + "|" + m->varC_Mask_Phone8 + "|" +
                              m->varC_Mask_Phone_ddd10 + "|" + m->varC_Mask_Phone_ddd11 + "|" +
                              m->varC_Mask_cnpj + "|" + m->varC_Mask_cpf + "|" + m->varC_Mask_cep +
                              "|" + m->varC_Mask_Integer;
  label("labPaths").Caption = m->APP_PATH_FILES_GLOBAL + "|" + m->APP_PATH_IMAGES_GLOBAL + "|" +
                              m->APP_PATH_CSS_GLOBAL + "|" + m->APP_PATH_JS_GLOBAL;
  label("labDevice").Caption =
      core::platformsText(m->uPlat) + " mobile=" + (m->varB_Mobile_Screen ? "1" : "0") +
      " desktop=" + (m->varB_Desktop ? "1" : "0") + " ios=" + (m->varB_iOS ? "1" : "0") +
      " android=" + (m->varB_Android ? "1" : "0");
  label("labBrowser").Caption =
      m->vUserBrowserType + " " + m->vUserBrowserVersion + " " + m->vUSer_SO;
  label("labBackground").Caption = m->Background.Url.empty() ? "none" : m->Background.Url;
  label("labFolders").Caption = m->varB_OVFoldersMissing ? "missing" : "present";
  label("labUser").Caption = m->vUserEmail + "|" + m->vUserName + "|" + m->varC_CompanyName + "|" +
                             m->varC_Doc_Customer + "|" + (m->varB_Processed ? "processed" : "");
  label("labUploads").Caption = dm->uniFileUp ? dm->uniFileUp->TargetFolder : "no upload";
  label("labCompany").Caption = m->APP_PATH_COMPANY;
}

void TfrmCoreSession::btnCompanyClick(ui::Component*) {
  auto* doc = dynamic_cast<ui::Edit*>(FindComponent("edDoc"));
  // The result is read back from the main module, where the call leaves the company path.
  core::dm_ov()->ov_GetDefaultPaths(true, doc->Text);
  label("labCompany").Caption = core::mm()->APP_PATH_COMPANY;
}

void TfrmCoreSession::btnPingClick(ui::Component*) {
  // Tag is incremented before it is shown, so the number rises by one with each click.
  label("labPing").Caption = "pong " + std::to_string(++Tag);
}

}  // namespace coreapp
