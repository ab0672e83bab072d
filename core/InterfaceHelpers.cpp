// Interface helpers of the service data module that screens use to act on the
// browser or on the component tree: focus, links, the browser console, the
// existence of a form, folders, positions in a code table, script names and
// a control's page position; and the texts of the scripts they send.
//
// The helpers that need the main screen (enabling, the resize script, the
// postal-code look-up) are in MainScreen.cpp.
#include "core/InterfaceHelpers.h"

#include <filesystem>
#include <system_error>

#include "core/Configuration.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

namespace fs = std::filesystem;

using base::jsonString;

// Returns the 1-based position of the first entry that starts with text, or 0 when none does. For
// "ab" in {"x", "abc", "ab"} it is 2. An empty text gives 0 rather than matching the first entry.
template <class Text>
int indexFromArray(std::string_view text, std::span<const Text> table) {
  if (text.empty()) return 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (std::string_view(table[i]).starts_with(text)) return static_cast<int>(i) + 1;
  return 0;
}

// ASCII only: letters, "_" and "$" may start a script name, and digits may follow.
bool isIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierChar(char c) {
  return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && base::iequals(s.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---- scripts ----

// The browser gives the focus a moment after the answer, unless the person
// has put it into another control since the post this answers left.
std::string setFocusScript(std::string_view jsName) {
  // The name goes in as a string literal made by jsonString, not as code.
  return "ov.askFocus(" + jsonString(jsName) + ")";
}

std::string firstFieldFocusScript(std::string_view jsName) {
  return "ov.askFocus(" + jsonString(jsName) + ", {field: true})";
}

std::string selectingFocusScript(std::string_view jsName) {
  return "ov.askFocus(" + jsonString(jsName) + ", {select: true})";
}

// On iOS the call is wrapped in setTimeout, so it runs after the current script instead of inside
// it.
std::string openLinkScript(std::string_view link, std::string_view target, bool iOS) {
  const std::string open = "window.open(" + jsonString(link) + ", " + jsonString(target) + ");";
  return iOS ? "setTimeout(() => { " + open + "})" : open;
}

std::string consoleLogScript(std::string_view text) {
  return "console.log(" + jsonString(text) + ")";
}

// Example: "frm_Main1" passes, while "1frm", "frm-main" and "" fail.
bool isScriptIdentifier(std::string_view name) {
  if (name.empty() || !isIdentifierStart(name.front())) return false;
  for (char c : name)
    if (!isIdentifierChar(c)) return false;
  return true;
}

// name goes into the script twice: unquoted as a variable to test and use, and quoted as the form=
// value. htmlFrame goes in as script text.
std::string resizeScript(ResizeKind kind, std::string_view name, std::string_view htmlFrame) {
  const std::string n(name);
  switch (kind) {
    case ResizeKind::Frame:
      // The handler's own closing brace ends the script: without it no
      // browser would run it.
      return "window.addEventListener( \"resize\", resizeFrame, true);"
             "function resizeFrame() {  if (typeof " +
             n +
             " !== 'undefined') { "
             "     var getSize = Ext.getBody().getViewSize(); "
             "     winWidth = getSize.width; "
             "     winHeight = getSize.height; "
             "}"
             "}";
    case ResizeKind::CentredForm:
      // Centres the form's window in the resized view, then reports the form, width and height to
      // the server as "_OnResize".
      return "window.onresize = function(){ if (typeof " + n +
             " !== 'undefined') { "
             "   var getSize = Ext.getBody().getViewSize(), "
             "   winWidth = getSize.width, "
             "   winHeight = getSize.height, "
             "   left = (winWidth - " +
             n +
             ".window.width) / 2, "
             "   top = (winHeight - " +
             n +
             ".window.height) / 2; "
             "   " +
             n +
             ".window.setPosition(left, top);}"
             "   ajaxRequest( " +
             std::string(htmlFrame) +
             " , \"_OnResize\", "
             "     [\"form=\" + " +
             jsonString(name) +
             ","
             "      \"width=\" + winWidth ,"
             "      \"height=\" + winHeight ]);"
             "}";
    // Form, and any other value, falls through to the last script, which only reads the view size.
    case ResizeKind::Form:
      break;
  }
  return "window.onresize = function(){ if (typeof " + n +
         " !== 'undefined') { "
         "   var getSize = Ext.getBody().getViewSize(), "
         "   winWidth = getSize.width, "
         "   winHeight = getSize.height;}"
         "}";
}

std::string postalCodeScript(std::string_view service, std::string_view code,
                             std::string_view htmlFrame, std::string_view formName,
                             std::string_view queryName, std::string_view addressKind) {
  // code goes into the address unchanged; jsonString then quotes the whole address.
  const std::string url = std::string(service) + "/ws/" + std::string(code) + "/json/?callback=?";
  const std::string frame(htmlFrame);
  // jQuery puts its own callback in place of "?" (JSONP). A service that
  // cannot be reached, or does not answer in time, is told apart from a
  // code it does not know.
  return "$.ajax({url: " + jsonString(url) +
         ", dataType: \"jsonp\", timeout: 15000}).done(function(dados) {"
         " if (!(\"erro\" in dados)) {"
         " ajaxRequest(" +
         frame +
         ", \"_DadosCep\", ["
         "\"rua=\" + dados.logradouro, "
         "\"bairro=\" + dados.bairro, "
         "\"cidade=\" + dados.localidade, "
         "\"uf=\" + dados.uf, "
         "\"ibge=\" + dados.ibge, "
         "\"gia=\" + dados.gia, "
         "\"form=\" + " +
         jsonString(formName) + ", \"qry=\" + " + jsonString(queryName) + ", \"tipocep=\" + " +
         jsonString(addressKind) +
         "]);"
         " } else {"
         " ajaxRequest(" +
         frame +
         ", \"_DadosCepErro\", []);"
         " }"
         "}).fail(function() { ajaxRequest(" +
         frame + ", \"_DadosCepErro\", [\"unreachable=1\"]); });";
}

// Trailing slashes are dropped. A setting with nothing after the scheme, or with a blank, a quote,
// an angle bracket or a backslash, falls back to kDefaultPostalCodeService.
std::string postalCodeServiceAddress(std::string_view setting) {
  std::string address = base::trim(setting);
  while (!address.empty() && address.back() == '/') address.pop_back();
  for (std::string_view scheme : {"https://", "http://"})
    if (startsWithNoCase(address, scheme) && address.size() > scheme.size() &&
        address.find_first_of(" \t\r\n\"'<>\\") == std::string::npos)
      return address;
  return std::string(kDefaultPostalCodeService);
}

// ---- the helpers ----

int tdm_ov::ov_GetIndexFromArray(std::string_view pText, std::span<const std::string_view> pArray) {
  return indexFromArray(pText, pArray);
}

int tdm_ov::ov_GetIndexFromArray(std::string_view pText, std::span<const std::string> pArray) {
  return indexFromArray(pText, pArray);
}

std::string tdm_ov::ov_IntToString(long long pValue) {
  return std::to_string(pValue);
}

// Only controls have a script name; any other component gives "".
std::string tdm_ov::ov_GetJSName(const ui::Component* pObj) {
  // A form is its own web form here: the same rule serves both.
  const auto* control = dynamic_cast<const ui::Control*>(pObj);
  return control ? control->JSName() : std::string();
}

// An empty name stays empty rather than becoming "_id".
std::string tdm_ov::ov_GetJSID(const ui::Component* pObj) {
  const std::string name = ov_GetJSName(pObj);
  return name.empty() ? name : name + "_id";
}

tdm_ov::TObjPosition tdm_ov::ov_GetObjParent(const ui::Component*, const ui::Control* pObj) {
  TObjPosition position;
  // Adds the Left and Top of the control and of every parent. A control at 10 in a panel at 20 on
  // a form at 5 gives a Left of 35.
  for (const ui::Control* c = pObj; c; c = c->Parent()) {
    position.Left += c->Left;
    position.Top += c->Top;
  }
  return position;
}

void tdm_ov::ov_SetFocus(ui::Component* pObj) {
  // A component equal to lookupFocusKeptOff gets no focus script and no error.
  if (pObj && pObj == lookupFocusKeptOff) return;
  // The module's own session comes first, and the current one otherwise.
  ui::Session* s = session() ? session() : ui::Session::current();
  const std::string jsName = ov_GetJSName(pObj);
  // A missing script name or session shows an error instead of sending the script.
  if (jsName.empty() || !s) {
    ov_ShowError("ov_SetFocus failed. <br> See which component was used.", 360, 360);
    return;
  }
  s->addScript(setFocusScript(jsName));
}

void tdm_ov::ov_OpenLink(std::string_view pLink, std::string_view pTarget) {
  ui::Session* s = session() ? session() : ui::Session::current();
  if (!s) return;
  // The main module is read only for varB_iOS; without a Tmm the link opens without the delay.
  const auto* m = dynamic_cast<const Tmm*>(s->mainModule());
  s->addScript(openLinkScript(pLink, pTarget, m && m->varB_iOS));
}

void tdm_ov::ov_ConsoleLog(std::string_view pText) {
  ui::Session* s = session() ? session() : ui::Session::current();
  if (s) s->addScript(consoleLogScript(pText));
}

bool tdm_ov::ov_ObjectExists(std::string_view pName) {
  ui::Session* s = session() ? session() : ui::Session::current();
  if (!s || pName.empty()) return false;
  // True when sessionRoot finds something by that name in the session.
  return sessionRoot(s, pName) != nullptr;
}

bool tdm_ov::ov_ForceDirectories(const std::string& pPath) {
  std::error_code error;
  // An empty path is reported as invalid rather than passed to create_directories.
  if (pPath.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
  } else {
    // The trailing "/" makes the whole path a folder.
    const fs::path folder(pPath + "/");
    fs::create_directories(folder, error);
    // A path that exists but is not a folder is reported as not_a_directory; a failing
    // is_directory check keeps its own error.
    if (!error && !fs::is_directory(folder, error) && !error)
      error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return true;
  ui::Session* s = session() ? session() : ui::Session::current();
  const auto* m = s ? dynamic_cast<const Tmm*>(s->mainModule()) : nullptr;
  // The error text is HTML-escaped because the message is shown as HTML, as its "<br>" breaks
  // show.
  ov_ShowError("Upload:" + (m ? m->MSG_ERROR : std::string()) + "<br><br>" +
                   base::htmlEscape(error.message()),
               360, 360);
  return false;
}

}  // namespace core
