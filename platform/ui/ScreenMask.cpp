/*
 * Turns wait-mask requests into browser script calls added to a session's answer, and keeps the
 * one spinner picture that every mask uses. Each show or hide finds a session (the control's own,
 * else the current handler's) and adds a mask or unmask call carrying the control's id, or id 0
 * for the whole page. The button variant only sets two attached properties, so it adds no script.
 * The picture path is checked and stored under a mutex on set, and read under the same mutex.
 */
#include "platform/ui/ScreenMask.h"

#include <mutex>
#include <stdexcept>

#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"

namespace ui {

namespace {

std::mutex imageMutex;
std::string& maskImage() {
  static std::string path;
  return path;
}

// Throws std::logic_error when neither the component nor the current handler has a session, so a
// mask call outside any session fails instead of being dropped.
Session& sessionOf(const Component* component) {
  Session* s = component && component->session() ? component->session() : Session::current();
  if (!s) throw std::logic_error("a mask needs a session");
  return *s;
}

// The message goes in as a JSON string and hiding carries none; HideScreenMask, for example, adds
// exactly "ov.services.unmask(0);".
void maskScript(Session& session, int id, std::string_view message, bool show) {
  session.addScript(show ? "ov.services.mask(" + std::to_string(id) + "," +
                               base::jsonString(message) + ");"
                         : "ov.services.unmask(" + std::to_string(id) + ");");
}

}  // namespace

void ShowMask(Control& target, std::string_view message) {
  maskScript(sessionOf(&target), target.id(), message, true);
}

void HideMask(Control& target) {
  maskScript(sessionOf(&target), target.id(), {}, false);
}

void ShowScreenMask(std::string_view message) {
  maskScript(sessionOf(nullptr), 0, message, true);
}

void HideScreenMask() {
  maskScript(sessionOf(nullptr), 0, {}, false);
}

void setMaskOnClick(Button& button, bool enabled, std::string_view message) {
  button.setProperty("ShowMaskOnClick", enabled);
  button.setProperty("MaskMessage", std::string(message));
}

void attachButtonMaskProperties() {
  attachProperty(Button::staticClassInfo(), "ShowMaskOnClick", "showMaskOnClick", false);
  attachProperty(Button::staticClassInfo(), "MaskMessage", "maskMessage", std::string());
}

// Backslashes become slashes before the checks, so "images\loader.gif" is checked and stored as
// "images/loader.gif". An empty path passes and brings back the built-in spinner.
void setLoadMaskImage(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  // A files-folder picture, addressed below /files/: no way out of it.
  if (!path.empty() &&
      (path.front() == '/' || path.find("..") != std::string::npos ||
       path.find(':') != std::string::npos || path.find_first_of("\"'<>?#") != std::string::npos))
    throw std::invalid_argument("the load mask picture must be a path below the files folder: " +
                                path);
  std::lock_guard lock(imageMutex);
  maskImage() = std::move(path);
}

std::string loadMaskImageUrl() {
  std::lock_guard lock(imageMutex);
  // Example: a stored "images/loader.gif" gives "/files/images/loader.gif"; nothing stored gives
  // "".
  return maskImage().empty() ? std::string() : "/files/" + maskImage();
}

}  // namespace ui
