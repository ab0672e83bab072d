// Collapsing panels: a label whose hint holds "collapse:ovBlock40 off-28"
// is the head of block ovBlock40; a click folds the block to 28 pixels and
// a second click unfolds it, with an icon in the head's caption showing the
// state. Heads whose names share a stem and end in consecutive two-digit
// numbers form an accordion: opening one folds the open blocks of the others.
//
// The folded state lives in the block's hint (" expanded-<n>" inside its
// "hr-childs:" directive, which the block grid turns into the folded height)
// and in the head's caption; nothing else is kept between clicks.
#pragma once

namespace ui {
class Component;
}  // namespace ui

namespace toolkit {

// The set-up of a head, the first step of the control pass's second visit
// for every component of pForm: start state, icon and the click binding.
void ov_CollapseSetup(ui::Component* pForm, ui::Component* pHead);

// A click on head pObj of pForm: folds or unfolds its block, walks the
// accordion chain, then lays the form out again.
void ov_Collapse(ui::Component* Sender, ui::Component* pForm, ui::Component* pObj);

// The click handler the set-up binds: ov_Collapse with the sender's owner.
void DynamicCollapse(ui::Component& Sender);

}  // namespace toolkit
