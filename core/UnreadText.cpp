/*
 * Turns a refused typing into a warning for the person. ov_ShowUnreadText fetches the session
 * modules, and ov_UnreadTextMessage picks the message text that matches the refusal. It fills that
 * text with the caption from ov_FieldCaption, the escaped typing and, for a non-number, a sample
 * number from sampleNumber. The alert is tied to the edit's screen when that screen can take it.
 */
#include "core/UnreadText.h"

#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Controls.h"

namespace core {

namespace {

// A number of the field's kind as the session writes it ("1.234,56").
std::string sampleNumber(const ui::Control& edit) {
  // Only a data-bound control knows its field. An integer field gets an integer sample (1234 with
  // the session's grouping); any other control or field gets the two-decimal one.
  const auto* binding = dynamic_cast<const ui::FieldBinding*>(&edit);
  const data::Field* field = binding ? binding->Field() : nullptr;
  if (field && data::IsIntegerType(field->DataType()))
    return ui::formatNumber(data::Decimal(1234, 0), "#,##0");
  return ui::formatNumber(data::Decimal(123456, 2), "#,##0.00");
}

}  // namespace

// Tries the sources in order and takes the first label text that is not blank after trimming. The
// field's display label and then the control's Name are used as they are.
std::string ov_FieldCaption(const ui::Control& edit) {
  if (const auto* own = dynamic_cast<const ui::Edit*>(&edit)) {
    const std::string label = base::trim(own->FieldLabel.str());
    if (!label.empty()) return label;
  }
  // The first label with a caption among the parent's children wins, in the parent's control
  // order, whichever field it stands beside.
  if (const ui::Control* block = edit.Parent())
    for (const ui::Control* c : block->Controls())
      if (const auto* label = dynamic_cast<const ui::Label*>(c))
        if (std::string caption = base::trim(label->Caption.str()); !caption.empty())
          return caption;
  if (const auto* binding = dynamic_cast<const ui::FieldBinding*>(&edit))
    if (const data::Field* field = binding->Field()) return field->DisplayLabel();
  return edit.Name.str();
}

std::string ov_UnreadTextMessage(const Tmm& m, const ui::EUnreadText& unread) {
  const std::string caption = base::htmlEscape(ov_FieldCaption(unread.control()));
  const std::string typed = base::htmlEscape(unread.text());
  // The placeholders are filled in the order caption, typing, sample; only the not-a-number text
  // gets the third one.
  switch (unread.why()) {
    case ui::TextRefusal::NotANumber:
      return fillPlaceholders(m.MSG_NUMBER_NOT_READ,
                              {caption, typed, sampleNumber(unread.control())});
    case ui::TextRefusal::TooLarge:
      return fillPlaceholders(m.MSG_NUMBER_TOO_LARGE, {caption, typed});
    default:
      return fillPlaceholders(m.MSG_VALUE_NOT_READ, {caption, typed});
  }
}

void ov_ShowUnreadText(const ui::EUnreadText& unread) {
  Tmm* m = mm();
  tdm_ov* dm = dm_ov();
  // Without the session's main or data module there is nowhere to show the message, so nothing is
  // shown.
  if (!m || !dm) return;
  const std::string message = ov_UnreadTextMessage(*m, unread);
  ui::Control& edit = unread.control();
  // The alert of the screen the edit belongs to brings the focus back to it.
  ui::Component* screen = edit.Owner();
  // Only a screen that holds an ovSweetAlert component gets the alert with the edit's name for
  // refocusing; otherwise a plain warning is shown.
  if (screen && screen->FindComponent("ovSweetAlert"))
    dm->ov_ShowSweetAlert(m->MSG_WARNING, message, "warning", screen, edit.Name.str(),
                          edit.Name.str());
  else
    dm->ov_ShowSweetAlertWarning(message);
}

}  // namespace core
