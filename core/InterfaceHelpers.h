// The browser scripts of the service data module's interface helpers, as
// plain functions of their inputs: the helpers add them to the answer of the
// current event (or return them), and tests read them here.
//
// Every text that comes from outside the program's own code (links, log
// lines, names, the service address) is JSON-encoded into the script.
// Browser object names (jsName) are the platform's own ("O1A").
#pragma once

#include <string>
#include <string_view>

namespace core {

// Focuses the control a moment after the answer is applied, unless the person
// has entered another control since.
std::string setFocusScript(std::string_view jsName);
// The same for the first field of a box (its first stop that takes typing
// or a choice, past tabs and buttons).
std::string firstFieldFocusScript(std::string_view jsName);
// The same for an edit whose text is selected as it takes the focus, so
// that typing replaces it.
std::string selectingFocusScript(std::string_view jsName);

// Opens a link; on iOS, where a window opened straight from an answer is
// blocked, inside a zero-delay timeout.
std::string openLinkScript(std::string_view link, std::string_view target, bool iOS);

std::string consoleLogScript(std::string_view text);

// Whether name can stand in a script as a browser global, as the forms of
// the page do.
bool isScriptIdentifier(std::string_view name);

// The resize scripts; name is a script identifier (see above), htmlFrame the
// browser address of the main screen's HTML frame.
enum class ResizeKind { Frame, Form, CentredForm };
std::string resizeScript(ResizeKind kind, std::string_view name, std::string_view htmlFrame);

// The postal-code look-up: asks service (scheme and host, no trailing "/")
// for the digits of code by JSONP, and posts the answer or its failure to
// htmlFrame. code must hold digits only.
std::string postalCodeScript(std::string_view service, std::string_view code,
                             std::string_view htmlFrame, std::string_view formName,
                             std::string_view queryName, std::string_view addressKind);

// The service address from its setting: trimmed, without trailing "/"; the
// default service when the setting is not an http or https address.
std::string postalCodeServiceAddress(std::string_view setting);

}  // namespace core
