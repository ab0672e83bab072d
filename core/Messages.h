// The rules of the message family that the service data module's routines
// follow (Messages.cpp): what each message type shows, which alert
// kind a type is, the text the message form shows, the toast script, and
// the session-end text of the message form. Kept apart from the routines so
// that each rule can be checked on its own.
#pragma once

#include <string>
#include <string_view>

#include "core/MainModule.h"
#include "platform/ui/SweetAlert.h"

namespace ui {
class Component;
}

namespace core {

// What a message type shows on the message form: title, buttons, their
// captions and the hints that place and colour them. An empty hint leaves
// the button's hint as it is.
struct MessageTypeLayout {
  std::string title;
  bool showNo = false;
  bool showTicket = false;
  std::string okCaption;
  std::string noCaption;      // only when showNo
  std::string ticketCaption;  // always set, shown only when showTicket
  std::string okHint;
  std::string noHint;
  bool waits = false;  // the call returns only when the user answered
  // The icon of the type in the messages picture folder, or "" for a type
  // outside the list (it shows no picture).
  std::string iconFile;
};

// The layout of message type pTipo ("warning", "info", "success", "error",
// "question", compared exactly; any other text shows an OK button only)
// with the session texts of m.
MessageTypeLayout messageTypeLayout(const Tmm& m, std::string_view pTipo);

// The alert kind of a message type; an unlisted type is a success alert.
ui::TAlertType alertTypeOf(std::string_view pType);

// The HTML of the message form's text frame: the style of the centred text
// (right-aligned when rightAligned) and the message in its block, each line
// break written as carriage return and line feed shown as a line break. The
// message keeps its formatting markup; anything that could run is shown as
// text (ov_SafeHtml).
std::string messageFrameHtml(std::string_view pMessage, bool rightAligned);

// Every carriage return and line feed pair as "<br>"; a lone line feed stays.
std::string crlfToBr(std::string_view text);

// The script that shows a toast with the page's Toasty library, or "" for a
// type that is not one of its calls ("success", "info", "warning",
// "error"). The sound of a type is "1.mp3" in the type's folder under
// "files/js/toasty/dist/sounds/". The texts are JSON strings in the script,
// so quotes and line breaks in a message do no harm.
std::string ov_ToasterScript(std::string_view pType, std::string_view pMessage, bool pSound,
                             std::string_view pTransition, int pDuration);

// The session-end text of the message form for a session language; a
// language without its own text (Portuguese of Portugal, unknown) gets the
// English one.
std::string appTerminatedText(TOVLanguagesType lang);

// Whether a click on the No (or ticket) button ends the session: when the
// lower-cased restart text occurs in the lower-cased caption of the No
// button. An empty restart text never matches.
bool noButtonEndsSession(std::string_view noCaption, std::string_view restartText);

// A dialog-result callback that shows the result in a plain browser alert
// ("callback: " and the number); kept for screens that want to try a result.
void ov_RecordDeleteCallBack(ui::Component* Sender, int AResult);

}  // namespace core
