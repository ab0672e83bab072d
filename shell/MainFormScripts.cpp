/*
 * Builds the texts the main screen puts into the page; each function only returns a string and
 * keeps no state. userPictureHtml alone reaches past its arguments: it checks the pictures folder
 * for the avatar's file and, for a name it keeps, lets the current session's browser fetch that
 * one picture.
 */
#include "shell/MainFormScripts.h"

#include <filesystem>
#include <system_error>

#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/http/Url.h"
#include "platform/ui/Component.h"
#include "platform/ui/Session.h"

namespace shell {

std::string userPictureHtml(std::string_view avatar, const std::string& picturesFolder,
                            std::string_view classes, std::string_view id) {
  // Only what follows the last slash or backslash is kept, so "x/y\me.png" gives "me.png"; an
  // avatar with neither is taken whole, then trimmed.
  const size_t slash = avatar.find_last_of("/\\");
  std::string name =
      base::trim(slash == std::string_view::npos ? avatar : avatar.substr(slash + 1));
  // These two names would point the check at the pictures folder itself or its parent, not at a
  // file.
  if (name == "." || name == "..") name.clear();
  std::error_code error;
  if (!name.empty() && !std::filesystem::is_regular_file(picturesFolder + name, error))
    name.clear();
  // In the URL the name is percent-encoded with - . _ ~ kept as they are; the existence check and
  // the session grant use the name unencoded.
  const std::string source =
      name.empty() ? std::string(kDefaultUserPictureUrl)
                   : std::string(kUserPicturesUrl) + http::percentEncode(name, "-._~");
  // The server gives the photo only to the browser of a session that shows it.
  if (!name.empty())
    if (ui::Session* session = ui::Session::current())
      session->allowPicture("/" + std::string(kUserPicturesUrl) + name);
  return "<img id=\"" + base::htmlEscape(id) + "\" class=\"" + base::htmlEscape(classes) +
         "\" src=\"" + base::htmlEscape(source) + "\" alt=\"User Img\">";
}

std::string floatButtonHtml() {
  auto item = [](const char* label, const char* icon, const char* kind) {
    // Each item posts "_mainFloatButton" with tipo set to its own kind, which is how the HTML
    // frame's event handler tells the three apart.
    return std::string("<li><button type=\"button\" class=\"fab-item\" title=\"") + label +
           "\" onclick=\"ajaxRequest(MainForm.htmlFrame, '_mainFloatButton', ['tipo=" + kind +
           "'])\"><i class=\"" + icon + "\"></i><span>" + label + "</span></button></li>";
  };
  // The trailing script toggles the show class on the whole button for a click on any button
  // inside it, main or item, and does nothing if the element is missing.
  return "<div id=\"btnmain\" class=\"fab\">"
         "<button type=\"button\" class=\"fab-main\"><i class=\"fa fa-bars\"></i></button>"
         "<ul class=\"fab-list\">" +
         item("Pedido", "fa fa-plus", "pedido") + item("Email", "fa fa-envelope", "email") +
         item("Sair", "fa fa-power-off", "off") +
         "</ul></div>"
         "<script>(function () {"
         "  var fab = document.getElementById('btnmain');"
         "  if (!fab) return;"
         "  fab.querySelectorAll('button').forEach(function (b) {"
         "    b.addEventListener('click', function () { fab.classList.toggle('show'); });"
         "  });"
         "})();</script>";
}

std::string fullScreenScript() {
  // Both functions take the standard call or the first prefixed one the browser has and swallow
  // any rejection; after entering full screen the page asks for a portrait lock where supported.
  return "window.launchIntoFullscreen = function (element) {"
         "  var request = element.requestFullscreen || element.mozRequestFullScreen ||"
         "    element.webkitRequestFullscreen || element.msRequestFullscreen;"
         "  if (!request) return;"
         "  Promise.resolve(request.call(element)).then(function () {"
         "    if (screen.orientation && screen.orientation.lock)"
         "      screen.orientation.lock('portrait').catch(function () {});"
         "  }).catch(function () {});"
         "};"
         "window.exitFullscreen = function () {"
         "  var leave = document.exitFullscreen || document.mozCancelFullScreen ||"
         "    document.webkitExitFullscreen || document.msExitFullscreen;"
         "  if (leave && (document.fullscreenElement || document.webkitFullscreenElement))"
         "    Promise.resolve(leave.call(document)).catch(function () {});"
         "};";
}

// Runs only when the element (JSName() plus "_id") and GSAP are both present; 400 ms becomes a
// duration of 0.400000 seconds, and the JSON-quoted property keys both tween objects.
std::string slideScript(const ui::Control& control, std::string_view property, int from, int to,
                        int milliseconds) {
  const std::string prop = base::jsonString(property);
  return "(function () { var el = document.getElementById(" +
         base::jsonString(control.JSName() + "_id") +
         "); if (!el || !window.gsap) return; var a = {}, b = {duration: " +
         std::to_string(milliseconds / 1000.0) + ", ease: 'power1.out'}; a[" + prop +
         "] = " + std::to_string(from) + "; b[" + prop + "] = " + std::to_string(to) +
         "; gsap.fromTo(el, a, b); })();";
}

}  // namespace shell
