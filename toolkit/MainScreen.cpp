// The main screen as the core services see it, and the interface helpers of
// the service data module that work through it or through the layout
// toolkit: enabling a control by name, the resize script and the
// postal-code look-up, whose answers the main screen's HTML frame receives.
#include "toolkit/MainScreen.h"

#include <atomic>

#include "core/Configuration.h"
#include "core/InterfaceHelpers.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/IniFile.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"

namespace core {
namespace {

// Where browser scripts reach the main screen's HTML frame when its script
// name is not known.
constexpr std::string_view kHtmlFramePath = "MainForm.htmlFrame";

ui::Session* sessionOr(ui::Session* session) {
  return session ? session : ui::Session::current();
}

// A browser object name or a dotted path of them ("O1F", "MainForm.htmlFrame").
bool isScriptPath(std::string_view path) {
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    if (!isScriptIdentifier(path.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

ui::Component* mainScreen(ui::Session* session) {
  return toolkit::ov_MainScreen(sessionOr(session));
}

ui::Component* mainScreenComponent(std::string_view name, ui::Session* session) {
  ui::Component* screen = mainScreen(session);
  return screen && !name.empty() ? screen->FindComponent(name) : nullptr;
}

std::string mainScreenHtmlFrameJSName(ui::Session* session) {
  session = sessionOr(session);
  if (auto* frame = dynamic_cast<ui::Control*>(mainScreenComponent("htmlFrame", session)))
    return frame->JSName();
  if (session)
    if (const auto* m = dynamic_cast<const Tmm*>(session->mainModule());
        m && isScriptPath(m->varC_JSNAME_HTMLFRAME))
      return m->varC_JSNAME_HTMLFRAME;
  return std::string(kHtmlFramePath);
}

namespace {

ui::Edit* routerStateEdit(std::string_view name, ui::Session* session) {
  return dynamic_cast<ui::Edit*>(mainScreenComponent(name, session));
}

// ";" + id + ";" for each form, in one text.
std::string formMark(const ui::Component& form) {
  return ";" + std::to_string(form.id()) + ";";
}

}  // namespace

void ov_AskRouterToHandle(const ui::Component& form, ui::Session* session) {
  if (ui::Edit* forms = routerStateEdit("ed_RouterForms", session))
    if (forms->Text.find(formMark(form)) == std::string::npos) forms->Text += formMark(form);
}

bool ov_RouterMayHandle(const ui::Component& form, ui::Session* session) {
  const ui::Edit* forms = routerStateEdit("ed_RouterForms", session);
  return forms && forms->Text.find(formMark(form)) != std::string::npos;
}

void ov_RouterHandled(const ui::Component& form, ui::Session* session) {
  if (ui::Edit* forms = routerStateEdit("ed_RouterForms", session))
    if (auto at = forms->Text.find(formMark(form)); at != std::string::npos)
      forms->Text.erase(at, formMark(form).size());
}

void ov_SetPostalCodeRequest(const TOVPostalCodeRequest& request, ui::Session* session) {
  if (ui::Edit* pending = routerStateEdit("ed_PostalCodeRequest", session))
    pending->Text = request.form + '\n' + request.query + '\n' + request.kind;
}

std::optional<TOVPostalCodeRequest> ov_TakePostalCodeRequest(ui::Session* session) {
  ui::Edit* pending = routerStateEdit("ed_PostalCodeRequest", session);
  if (!pending || pending->Text.empty()) return std::nullopt;
  const std::string text = pending->Text;
  pending->Text.clear();
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return TOVPostalCodeRequest{text.substr(0, first), text.substr(first + 1, second - first - 1),
                              text.substr(second + 1)};
}

namespace {
std::atomic<TOVPostalCodeLookUps> postalCodeLookUps{nullptr};
}

void ov_SetPostalCodeLookUps(TOVPostalCodeLookUps refresh) {
  postalCodeLookUps.store(refresh);
}

void ov_RefreshPostalCodeLookUps(ui::Component* screen) {
  if (TOVPostalCodeLookUps refresh = postalCodeLookUps.load()) refresh(screen);
}

void tdm_ov::ov_ObjectEnabled(ui::Component* pContainer, const ui::Component* pObj, bool pEnabled) {
  if (!pContainer || !pObj || pObj->Name.empty()) return;
  auto* control = dynamic_cast<ui::Control*>(pContainer->FindComponent(pObj->Name));
  if (!control) return;
  control->Enabled = pEnabled;
  // A control drawn disabled by a style keeps looking so until the class goes.
  if (control->Enabled) toolkit::ov_RemoveCssClass(control, "disabled");
}

std::string tdm_ov::ov_OnResize(std::string_view pFormName, bool pCenter) {
  // The name stands in the script as a browser global: only a name that can
  // be one is written there.
  if (!isScriptIdentifier(pFormName)) return {};
  ui::Component* found = toolkit::ov_FindControl(pFormName);
  ui::Session* s = session() ? session() : ui::Session::current();
  if (dynamic_cast<ui::Frame*>(found))
    return resizeScript(ResizeKind::Frame, pFormName, mainScreenHtmlFrameJSName(s));
  if (dynamic_cast<ui::Form*>(found))
    return resizeScript(pCenter ? ResizeKind::CentredForm : ResizeKind::Form, pFormName,
                        mainScreenHtmlFrameJSName(s));
  return {};
}

void tdm_ov::ov_SearchPostalCodeCEP(std::string_view pCEP, std::string_view pTipoCEP,
                                    const data::DataSet* pQuery, std::string_view pFormName) {
  const std::string code = base::trim(ReturnNumbers(pCEP));
  if (code.empty()) return;
  ui::Session* s = session() ? session() : ui::Session::current();
  if (!s) return;
  std::string service(kDefaultPostalCodeService);
  if (const ui::ServerModule* server = ui::serverModule())
    service = base::IniFile(configurationFilePath(server->filesFolderPath()))
                  .readString(kPostalCodeSection, kPostalCodeKey, kDefaultPostalCodeService);
  // The answer is taken for this screen, data set and address kind only.
  ov_SetPostalCodeRequest(
      {std::string(pFormName), pQuery ? pQuery->Name() : std::string(), std::string(pTipoCEP)}, s);
  s->addScript(postalCodeScript(postalCodeServiceAddress(service), code,
                                mainScreenHtmlFrameJSName(s), pFormName,
                                pQuery ? pQuery->Name() : std::string(), pTipoCEP));
}

}  // namespace core
