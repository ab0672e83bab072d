// The label widgets of the widget pass: alerts, feature tiles, labels with
// icons, buttons, inputs, text areas, the date input and the button group.
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit::widgets {

namespace {

// Every occurrence of the key is removed, and each search resumes where the last cut was made.
std::string without(std::string text, std::string_view key) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at))
    text.erase(at, key.size());
  return text;
}

// The three named types map to their icons; any other type is used as the icon name itself.
std::string alertIcon(const std::string& type) {
  if (type == "danger") return "ban";
  if (type == "warning") return "exclamation-triangle";
  if (type == "success") return "check";
  return type;
}

void setMarkup(ui::Label& label, std::string markup) {
  label.TextConversionHTML = true;
  label.Caption = std::move(markup);
}

// "ovalert:" type or icon, with "title:". A value naming an icon ("fa-...")
// gives the themed alert; the icons of the three named types keep their own
// type.
void renderThemedAlert(LabelRender& r) {
  // The type is the value's first word, and the title is the whole text after "title:" within the
  // value. "warning" gives the icon "fa-exclamation-triangle" and the class "ov-warning-alert".
  // "fa-bell" is already an icon, so the type becomes "themed". An unnamed "info" gives the icon
  // "fa-info" with the type "info".
  const std::string value = ov_GetHintProperty("ovalert:", r.prepared) + " ";
  const std::string title = ov_GetHintProperty("title:", value, false, true);
  std::string type = firstWordOf(value);
  std::string icon = alertIcon(type);
  if (base::startsWith(icon, "fa-"))
    type = "themed";
  else
    icon = "fa-" + icon;
  setMarkup(*r.label, " <div class=\"ov-" + type + "-alert ov-label-wrap\">" +
                          "   <i class=\"fas " + icon + "\"></i>" + "   <div class=\"ov-" + type +
                          "-alert-content\">" + "     <div class=\"ov-" + type + "-alert-title\">" +
                          title + "</div>" + "     <div>" + r.label->Caption + "</div>" +
                          "   </div>" + " </div>");
  // The alert, the feature tile and the Bootstrap alert empty the hint after wrapping the caption;
  // the input widgets keep their hints.
  r.label->Hint.clear();
}

// The value's first word is the full icon class ("fa-truck"), written after "fas" with no prefix
// added; the title again runs to the end of the value.
void renderFeature(LabelRender& r) {
  const std::string value = ov_GetHintProperty("ovfeature:", r.prepared) + " ";
  const std::string title = ov_GetHintProperty("title:", value, false, true);
  setMarkup(*r.label,
            "<div class=\"feature-tiles\">  <div class=\"feature\">    <div class=\"icon\">      "
            "<i class=\"fas " +
                firstWordOf(value) + "\"></i>" + "    </div>" + "    <div class=\"description\">" +
                "      <h3>" + title + "</h3>" + "      <p>" + r.label->Caption + "</p>" +
                "    </div>" + "  </div>" + "</div>");
  r.label->Hint.clear();
}

void renderBootstrapAlert(LabelRender& r) {
  // The type is the whole prepared text with every "bsalert:" removed. "bsalert:danger" gives the
  // class "alert-danger", the icon "fa-ban" and the danger word as heading. Any other type takes
  // the info word, and without a main module the word is empty.
  const std::string type = base::trim(without(r.prepared, "bsalert:"));
  const core::Tmm* m = core::mm();
  std::string word;
  if (m)
    word = type == "danger"    ? m->MSG_DANGER
           : type == "warning" ? m->MSG_WARNING
           : type == "success" ? m->MSG_SUCCESS
                               : m->MSG_INFO;
  setMarkup(*r.label, "<div class=\"alert alert-" + type + " alert-dismissible ov-label-wrap\">" +
                          "<h5><i class=\"icon fas fa-" + alertIcon(type) + "\"></i> " + word +
                          "</h5>" + r.label->Caption + "</div>");
  r.label->Hint.clear();
}

void renderIconLabel(LabelRender& r) {
  // Text holding "fa-" puts a fixed camera icon before the caption. Any other text replaces the
  // caption with what is left of the prepared text.
  const std::string text = without(r.prepared, "bslabel:");
  setMarkup(*r.label, textContains(text, "fa-")
                          ? "<i class=\"fas fa-camera \"></i> " + r.label->Caption
                          : text);
}

void renderButton(LabelRender& r) {
  // The type runs from the first colon up to any "caption:", at most 100 bytes, so "bsbtn:primary
  // caption:Save" gives the class "btn-primary ". The button text, "Save", is read from the plain
  // text instead.
  std::string type = r.prepared.substr(r.prepared.find(':') + 1, 100);
  type = type.substr(0, type.find("caption:"));
  std::string text;
  if (auto at = r.plain.find("caption:"); at != std::string::npos)
    text = base::trim(r.plain.substr(at + 8, 100));
  setMarkup(*r.label, "<button type=\"submit\" class=\"btn btn-" + escapeAttribute(type) + "\">" +
                          text + "</button>");
}

std::string placeholder(const LabelRender& r) {
  auto at = r.plain.find("texthint:");
  // This takes up to 100 bytes after "texthint:" in the plain text, escaped, or is empty when the
  // key is absent.
  return at == std::string::npos ? "" : escapeAttribute(r.plain.substr(at + 9, 100));
}

void renderInput(LabelRender& r, std::string_view type) {
  const std::string input = "<input type=\"" + std::string(type) +
                            "\" class=\"form-control\" placeholder=\"" + placeholder(r) + "\">";
  // "icon:" wraps the input in a group with a prepended icon, named by "fa-" plus the first word
  // after the key.
  if (!textContains(r.prepared, "icon:")) return setMarkup(*r.label, input);
  setMarkup(*r.label,
            "<div class=\"input-group mb-3\"><div class=\"input-group-prepend\"><span "
            "class=\"input-group-text\"><i class=\"fas fa-" +
                escapeAttribute(firstWordAfter(r.prepared, "icon:")) + "\"></i></span></div>" +
                input + "</div>");
}

void renderMemo(LabelRender& r) {
  int rows = 3;
  const std::string word = firstWordAfter(r.prepared, "rows:");
  // Rows default to 3. Only an all-digit word under six characters is used, which keeps std::stoi
  // in range: "rows:12" gives 12, while "rows:x" gives 3.
  if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 6)
    rows = std::stoi(word);
  setMarkup(*r.label,
            "<textarea class=\"form-control\" rows=\"" + std::to_string(rows) + "\"></textarea>");
}

void renderButtonGroup(LabelRender& r) {
  // This is fixed markup; no hint value is read.
  const std::vector<std::string> lines = {
      "<div class=\"row\">",
      "  <div class=\"col-md-12 text-center\">",
      "     <div class=\"btn-group btn-group-justified\">",
      "        <button type=\"button\" class=\"btn ButtonThemeTab\">btn 1</button>",
      "     </div\">",
      "     <div class=\"btn-group\">",
      "        <button type=\"button\" class=\"btn btn-primary\">btn 2</button>",
      "        <button type=\"button\" class=\"btn btn-primary\">btn 3</button>",
      "     </div\">",
      "  </div\">",
      "</div\">"};
  std::string markup;
  for (const auto& line : lines) markup += line + "\n";
  setMarkup(*r.label, std::move(markup));
}

}  // namespace

bool renderLabelWidget(LabelRender& r) {
  const std::string& p = r.prepared;
  // The first key found decides, in this order, and the email test needs a blank after "bsemail:".
  // A label whose caption already holds "<i class" skips the icon label, so the camera icon is not
  // added twice. Check boxes, switches and names holding "bsrgp" (any case) return false, like
  // labels that match no key; true means markup was set.
  if (textContains(p, "ovalert:"))
    renderThemedAlert(r);
  else if (textContains(p, "ovfeature:"))
    renderFeature(r);
  else if (textContains(p, "bsalert:"))
    renderBootstrapAlert(r);
  else if (textContains(p, "bslabel:") && !textContains(r.label->Caption, "<i class"))
    renderIconLabel(r);
  else if (textContains(p, "bsbtn:"))
    renderButton(r);
  else if (textContains(p, "bsedit:"))
    setMarkup(*r.label, "<input type=\"text\" class=\"form-control\" placeholder=\"" +
                            placeholder(r) + "\">");
  else if (textContains(p, "bsemail: "))
    renderInput(r, "email");
  else if (textContains(p, "bspassword:"))
    renderInput(r, "password");
  else if (textContains(p, "bsmemo:"))
    renderMemo(r);
  else if (textContains(p, "bsdate:"))
    setMarkup(*r.label,
              "<div class=\"input-group\"><div class=\"input-group-prepend\"><span "
              "class=\"input-group-text\"><i class=\"fa fa-calendar\"></i></span></div><input "
              "type=\"text\" class=\"form-control\" data-inputmask=\"'alias': 'dd/mm/yyyy'\" "
              "data-mask=\"\" im-insert=\"true\"></div>");
  else if (textContains(p, "bschk:") || textContains(p, "bsswt:") ||
           textContains(base::asciiLower(r.label->Name), "bsrgp"))
    return false;
  else if (textContains(p, "bsbtngroup"))
    renderButtonGroup(r);
  else
    return false;
  return true;
}

}  // namespace toolkit::widgets
