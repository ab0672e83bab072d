// The second visit of labels, buttons and input edits in the control pass:
// icon captions ("ico:", "append", "ico-pos:", "ico-stack:"), label links,
// button classes and input icons. A caption that an icon replaces is saved
// in the hint as "caption:" first, and later runs build from that copy.
#include <string>

#include "core/MainModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/HintDirectives.h"

namespace toolkit::controlpass {

namespace {

// The component's own session is asked first, then the current one; with neither, the answer is
// left-to-right.
bool rightToLeft(const ui::Component& c) {
  const ui::Session* s = c.session() ? c.session() : ui::Session::current();
  return s && s->rightToLeft();
}

// "append" counts only after the hint's first directive.
bool appendFlag(std::string_view H) {
  // The search starts after the first bar, so an "append" in the first directive is not seen:
  // "ico:fas-save|append" gives true, and a hint of "append" alone gives false.
  const size_t bar = H.find('|');
  return bar != std::string_view::npos && present("append", H.substr(bar + 1));
}

// The icon value of "ico:" with its "rtl:" classes taken out (and added to
// the control in right-to-left sessions), or the first icon of "field-ico:".
std::string iconOf(Visit& v, ui::Control& control) {
  std::string icon = ov_GetHintProperty("ico:", v.H);
  // The "rtl:" value runs from the key to the end of the icon text, so "fas-arrow-left
  // rtl:fa-flip-horizontal" gives the classes "fa-flip-horizontal" and leaves the icon
  // "fas-arrow-left". The classes are taken out of the icon even in left-to-right sessions, where
  // they are not added to the control.
  if (icon.find("rtl:") != std::string::npos) {
    const std::string rtlClasses = ov_GetHintProperty("rtl:", icon);
    if (rightToLeft(control)) addClasses(control, rtlClasses);
    icon = base::trim(core::replaceAll(icon, "rtl:" + rtlClasses, ""));
  }
  // A "field-ico:" icon replaces the "ico:" one only when a word after its first, read before any
  // " ds:", starts with "value-" and holds a colon. The first such word gives what follows its
  // colon: "field-ico:status value-1:fas-check" gives "fas-check".
  if (present("field-ico:", v.H)) {
    std::string spec = ov_GetHintProperty("field-ico:", v.H);
    if (size_t ds = spec.find(" ds:"); ds != std::string::npos) spec.resize(ds);
    const std::vector<std::string> parts = words(spec);
    for (size_t i = 1; i < parts.size(); ++i)
      if (parts[i].starts_with("value-"))
        if (size_t colon = parts[i].find(':'); colon != std::string::npos) {
          icon = parts[i].substr(colon + 1);
          break;
        }
  }
  return icon;
}

// "fas" gives "fas fa-", any set not starting with "fa" "<set> picto-".
std::string iconClassPart(std::string_view prefix) {
  return std::string(prefix) + (prefix.starts_with("fa") ? " fa-" : " picto-");
}

// The caption text beside an icon: the saved "caption:", else the current
// caption, saved first when it is kept beside the icon.
std::string captionText(Visit& v, ui::Component& c, const std::string& current, bool append) {
  // The caption is saved only while no "caption:" is in the hint, so a caption already turned into
  // markup never overwrites the saved plain text. v.H is normalised again so the read below sees
  // the new key.
  if (append && !present("caption:", v.H)) {
    c.Hint = ov_SetHintProperty(current, "caption:", v.H, false);
    v.H = ov_NormalizeHintProperty(c.Hint);
  }
  return present("caption:", v.H) ? ov_GetHintProperty("caption:", v.H) : current;
}

// Empty on the mobile screens "caption-hide:" names.
bool captionHidden(const Visit& v) {
  // The value must equal one of the three words exactly, so "caption-hide:mobile-v big" hides
  // nothing. Without a main module nothing is hidden.
  if (!v.m) return false;
  const std::string hide = ov_GetHintProperty("caption-hide:", v.H);
  return (hide == "mobile-v" && v.m->varB_Mobile_Screen_Portrait) ||
         (hide == "mobile-h" && v.m->varB_Mobile_Screen_Landscape) ||
         (hide == "mobile" && v.m->varB_Mobile_Screen);
}

std::string iconClassAttr(std::string_view classes) {
  return base::htmlEscape(base::trim(classes));
}

// From "ico-stack:fas-user type:square" with "cls:text-danger" and "size:2x" this builds the shape
// "square", the icon "fa-user", the colours "text-danger" and the size "fa-2x". Without "type:"
// the shape is a circle; without "cls:" the colours are "text-primary".
std::string stackedIcon(const Visit& v) {
  const std::string value = ov_GetHintProperty("ico-stack:", v.H);
  std::string icon = words(value).empty() ? std::string() : words(value).front();
  for (std::string_view set : {"fas-", "far-", "fad-", "fal-"})
    if (icon.starts_with(set)) icon = "fa-" + icon.substr(set.size());
  const std::vector<std::string> after = words(ov_GetHintProperty("type:", value));
  const std::string shape = after.empty() ? "circle" : after.front();
  std::string colours = ov_GetHintProperty("cls:", v.H, true);
  if (colours.empty()) colours = "text-primary";
  const std::string sizeValue = ov_GetHintProperty("size:", v.H, true);
  const std::string size = sizeValue.empty() ? std::string() : "fa-" + sizeValue;
  return "<span class=\"fa-stack " + iconClassAttr(size) + "\">" + "  <i class=\"fas fa-" +
         iconClassAttr(shape) + " fa-stack-2x " + iconClassAttr(colours) + "\"></i>" +
         "  <i class=\"fas " + iconClassAttr(icon) + " fa-stack-1x fa-inverse\"></i>" + "</span>";
}

}  // namespace

void labelCaption(Visit& v) {
  auto* label = dynamic_cast<ui::Label*>(&v.component);
  if (!label) return;
  label->TextConversionHTML = true;
  const bool append = appendFlag(v.H);
  if (present("label-wrap:", v.H)) label->AddCls("ov-label-wrap");

  // The icon classes come from "cls-ico:" when it is present, else from "cls:". The caption
  // classes come from "cls:", or, with "cls-caption:", from the icon classes followed by that
  // value.
  std::string iconClasses = present("cls:", v.H) ? ov_GetHintProperty("cls:", v.H) : std::string();
  if (present("cls-ico:", v.H)) iconClasses = ov_GetHintProperty("cls-ico:", v.H);
  std::string captionClasses = ov_GetHintProperty("cls:", v.H);
  const std::string icon = base::trim(iconOf(v, *label));
  if (present("cls-caption:", v.H))
    captionClasses = iconClasses + " " + ov_GetHintProperty("cls-caption:", v.H);

  // The link target comes from "label-link:", else from "link:". Without a main module both link
  // colours are empty.
  if (present("label-link:", v.H) || present("link:", v.H)) {
    std::string url = ov_GetHintProperty("label-link:", v.H);
    if (url.empty()) url = ov_GetHintProperty("link:", v.H);
    const std::string linkColour = v.m ? v.m->CONFIG_LAYOUT_LINK_COLOR : std::string();
    const std::string hoverColour = v.m ? v.m->CONFIG_LAYOUT_LINKHOVER_COLOR : std::string();
    if (auto c = base::colorFromName(linkColour)) label->Font.Color = *c;
    // Wrapped from the saved caption: wrapping the current one would nest
    // a link in a link on every run.
    const std::string text = captionText(v, *label, label->Caption, true);
    label->Caption = "<a href=\"" + base::htmlEscape(url) + "\" target=\"_blank\" " +
                     "onmouseover=\"this.style.color='" + core::GetWebColor(hoverColour) +
                     "';this.style.textDecoration='none';\" onmouseout=\"this.style.color='" +
                     core::GetWebColor(linkColour) + "';\">" + base::htmlEscape(text) + "</a>";
  }

  // A non-empty "ico-stack:" wins over any "ico:" icon and replaces the whole caption, with no
  // caption text beside it.
  if (!ov_GetHintProperty("ico-stack:", v.H).empty()) {
    label->Caption = stackedIcon(v);
  } else if (!icon.empty()) {
    // The icon splits at its first dash: "fas-save" gives the prefix "fas" and the rest "save".
    // Without a dash the whole icon is the prefix and the rest is empty.
    const size_t dash = icon.find('-');
    const std::string prefix = icon.substr(0, dash);
    std::string rest = dash == std::string::npos ? std::string() : copyChars(icon, dash + 1, 100);
    int size = 1;
    // Each of " 1x" to " 4x" found anywhere in the hint sets the size and is removed from the
    // rest, and the largest one found wins. With "ico:fas-save 2x" the rest "save 2x" becomes
    // "save ", and the class reads "fas fa-save fa-2x". With no size word the class gets fa-1x.
    for (int n = 1; n <= 4; ++n) {
      const std::string word = std::to_string(n) + "x";
      if (v.H.find(" " + word) != std::string::npos) {
        size = n;
        rest = core::replaceAll(rest, word, "");
      }
    }
    const std::string text = captionText(v, *label, label->Caption, append);
    std::string caption = "<i class=\"" +
                          iconClassAttr(iconClasses + " " + iconClassPart(prefix) +
                                        base::trim(rest) + " fa-" + std::to_string(size) + "x") +
                          "\"></i>";
    // A label that is only its icon keeps the icon inside its box.
    if (append)
      label->RemoveCls("ov-icon-label");
    else
      label->AddCls("ov-icon-label");
    // Caption text follows the icon only with "append", inside a span with the caption classes.
    // When the text is hidden or empty the span is still written, empty, and "align-btn-caption"
    // is removed.
    if (append) {
      const std::string shown = captionHidden(v) ? std::string() : text;
      if (shown.empty()) label->RemoveCls("align-btn-caption");
      const std::string spanClasses = base::trim(captionClasses);
      caption +=
          "<span" +
          (spanClasses.empty() ? std::string() : " class=\"" + iconClassAttr(spanClasses) + "\"") +
          ">" + base::htmlEscape(shown) + "</span>";
    }
    label->Caption = caption;
  } else if (!iconClasses.empty()) {
    addClasses(*label, iconClasses);
  }

  // Seven characters starting at "bsswt" or "bschk" (any case) are scanned for digits, and the tag
  // becomes 1 only when the digits are exactly "1". So "bschk:1" gives 1, "bsswt:10" (cut to
  // "bsswt:1") also gives 1, and "bschk: 1" gives no tag change.
  const std::string lower = base::asciiLower(v.H);
  size_t at = lower.find("bsswt");
  if (at == std::string::npos) at = lower.find("bschk");
  if (at != std::string::npos) {
    std::string digits;
    for (char c : lower.substr(at, 7))
      if (c >= '0' && c <= '9') digits += c;
    if (digits == "1") label->Tag = 1;
  }
}

void buttonCaption(Visit& v) {
  auto* button = dynamic_cast<ui::Button*>(&v.component);
  if (!button) return;
  const bool append = appendFlag(v.H);
  std::string position;
  // The position is read whenever "ico-pos:" appears anywhere in the hint, and ov-ico-pos is added
  // even if no icon follows.
  if (v.H.find("ico-pos:") != std::string::npos) {
    position = ov_GetHintProperty("ico-pos:", v.H);
    button->AddCls("ov-ico-pos");
  }
  const std::string icon = base::trim(iconOf(v, *button));
  const std::string classes = ov_GetHintProperty("cls:", v.H);
  const std::string iconClasses = ov_GetHintProperty("cls-ico:", v.H);
  const std::string captionClasses = present("cls-caption:", v.H)
                                         ? classes + " " + ov_GetHintProperty("cls-caption:", v.H)
                                         : std::string();
  bindEditButtonClick(*button, v.H);

  if (!icon.empty()) {
    // The size is built from the digits in the icon's words after the first, at most three digits
    // in all, which keeps std::stoi in range. "fas-save 2x" gives fa-2x; no digits give fa-1x.
    const std::vector<std::string> iconWords = words(icon);
    std::string digits;
    for (size_t i = 1; i < iconWords.size(); ++i)
      for (char c : iconWords[i])
        if (c >= '0' && c <= '9' && digits.size() < 3) digits += c;
    const int size = digits.empty() ? 0 : std::stoi(digits);
    // Only the first word names the icon, split at its first dash: "fas-arrow-left" gives "fas
    // fa-arrow-left".
    const std::string& first = iconWords.front();
    const size_t dash = first.find('-');
    const std::string prefix = first.substr(0, dash);
    const std::string name = dash == std::string::npos ? std::string() : first.substr(dash + 1);
    const std::string text = captionText(v, *button, button->Caption, append);
    const std::string iconHtml =
        "<i class=\"" +
        iconClassAttr(iconClassPart(prefix) + name + " " +
                      (size > 0 ? "fa-" + std::to_string(size) + "x " : std::string("fa-1x ")) +
                      iconClasses) +
        "\"></i>";
    // The caption now carries markup of our own making.
    button->TextConversionHTML = true;
    if (!append) {
      button->Caption = iconHtml;
    } else {
      const std::string shown = captionHidden(v) ? std::string() : text;
      std::string spanClasses = base::trim(captionClasses);
      // Without "cls-caption:" the span gets a default class, chosen by whether any text shows.
      if (spanClasses.empty())
        spanClasses = shown.empty() ? "align-btn-caption-remove" : "align-btn-caption";
      const std::string span = "<span class=\"" + iconClassAttr(spanClasses) + "\">" +
                               base::htmlEscape(shown) + "</span>";
      // "up" puts the icon above the text, "down" puts it below, and "right" puts it after the
      // text. Any other value, or none, puts the icon first.
      if (position == "up")
        button->Caption = iconHtml + "<br>" + span;
      else if (position == "down")
        button->Caption = span + "<br>" + iconHtml;
      else if (position == "right")
        button->Caption = span + "  " + iconHtml;
      else
        button->Caption = iconHtml + span;
    }
  }

  // Classes: the short forms "ovbtn_<classes>" (whole hint) and
  // "<caption>__<classes>", else "cls:".
  std::string source;
  // Classes are taken from the first of these sources. First, "ovbtn_" anywhere in the hint, read
  // from the hint's seventh byte on (just after a leading "ovbtn_") for up to 100 characters.
  // Next, a caption holding "__". Last, a "cls:" directive, given a closing bar so the cut below
  // always ends. With none of these the classes and the disabled class stay untouched.
  if (v.H.find("ovbtn_") != std::string::npos)
    source = copyChars(v.H, 6, 100);
  else if (button->Caption.find("__") != std::string::npos)
    source = button->Caption;
  else if (v.H.find("cls:") != std::string::npos)
    source = v.H + "|";
  else
    return;
  std::string classText;
  // A "__" splits the caption from the classes, whichever source holds it. "Save__btn-primary"
  // sets the caption "Save" and adds "btn-primary", up to 50 characters.
  if (size_t twin = source.find("__"); twin != std::string::npos) {
    button->Caption = source.substr(0, twin);
    classText = copyChars(source, twin + 2, 50);
  } else if (size_t at = source.find("cls:"); at != std::string::npos) {
    const size_t from = at + 4;
    const size_t bar = source.find('|', from);
    classText =
        base::trim(source.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
  } else {
    classText = source;
  }
  // A "disabled" class left by an earlier run is removed first and added back only when the button
  // is not enabled.
  button->RemoveCls("disabled");
  addClasses(*button, classText);
  if (!button->Enabled) button->AddCls("disabled");
}

// The value "fas-user" gives the classes "fas fa-user". The two input classes go onto any control,
// but only edits that pass isEdit get the icon as their field label. In right-to-left sessions
// that label stays empty and is aligned right.
void inputIcon(Visit& v) {
  const std::string value = ov_GetHintProperty("inputico:", v.H);
  auto* control = dynamic_cast<ui::Control*>(&v.component);
  if (value.empty() || !control) return;
  const size_t dash = value.find('-');
  const std::string icon = iconClassPart(value.substr(0, dash)) +
                           (dash == std::string::npos ? std::string() : value.substr(dash + 1));
  addClasses(*control, "inputWithIcon inputIconBg");
  auto* edit = dynamic_cast<ui::Edit*>(control);
  if (!edit || !isEdit(*edit)) return;
  const bool rtl = rightToLeft(*edit);
  edit->FieldLabel =
      rtl ? std::string()
          : "<i class=\"" + iconClassAttr(icon) + " fa-lg fa-fw\" aria-hidden=\"true\"></i>";
  edit->FieldLabelWidth = 20;
  edit->FieldLabelAlign = rtl ? "laRight" : "laLeft";
}

}  // namespace toolkit::controlpass
