// What a person is told when a field could not take what was typed into
// it (ui::EUnreadText): the field as the screen names it, the typing, and
// for a number how to write one in the session's language.
#pragma once

#include <string>

#include "core/MainModule.h"
#include "platform/ui/DBControls.h"

namespace core {

// The field an edit shows as its screen names it: the edit's own label,
// else the label of the block it stands in, else the field's display label.
std::string ov_FieldCaption(const ui::Control& edit);

// The message (HTML, the typing and the caption escaped) in m's texts.
std::string ov_UnreadTextMessage(const Tmm& m, const ui::EUnreadText& unread);

// Shows the message, the edit focused again once it is closed.
void ov_ShowUnreadText(const ui::EUnreadText& unread);

}  // namespace core
