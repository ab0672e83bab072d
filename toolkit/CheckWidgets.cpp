// Check boxes, switches and radio options of the widget pass: the full
// render with its browser event, and the update render that follows a bound
// data field and the data set's state.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/RadioOptions.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit::widgets {

namespace {

// Removes every occurrence of what, which must be non-empty. The search resumes at the erase
// point, so "[[[[" ends empty.
void eraseAll(std::string& text, std::string_view what) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

}  // namespace

// Only a hint holding "[[" is copied, with every "[[" and "]]" removed and a blank added; any
// other hint hands an empty text to the normalizer. The result always ends in exactly one blank.
std::string prepareHint(std::string_view hint) {
  std::string text;
  if (hint.find("[[") != std::string_view::npos) {
    text = hint;
    eraseAll(text, "[[");
    eraseAll(text, "]]");
    text += ' ';
  }
  return base::trim(ov_NormalizeHintProperty(text)) + " ";
}

// "bschk: field:ATIVO ds:q" gives "ATIVO"; a hint with no "field:" gives an empty name.
std::string hintField(std::string_view prepared) {
  auto at = prepared.find("field:");
  return at == std::string_view::npos ? "" : firstWordAfter(prepared.substr(at), "field:");
}

bool contains(std::string_view text, std::string_view needle) {
  return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// Takes the first occurrence of pKey, trims what follows and keeps it up to the next blank; an
// empty or missing key gives "".
std::string firstWordAfter(std::string_view pText, std::string_view pKey) {
  auto at = pText.find(pKey);
  if (at == std::string_view::npos || pKey.empty()) return "";
  std::string rest = base::trim(pText.substr(at + pKey.size()));
  return rest.substr(0, rest.find(' '));
}

// Backslash and apostrophe each get a backslash before them, so it's becomes 'it\'s'.
std::string quoteScript(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Only &, " and < are replaced; > and ' pass through unchanged.
std::string escapeAttribute(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

// Each parameter becomes a quoted script string, and the whole call is attribute-escaped.
// ("bschk", {"bschk=1", "chk=cb"}) gives onclick="ajaxRequest( MainForm.htmlFrame, 'bschk' ,
// ['bschk=1','chk=cb'] );".
std::string eventAttribute(std::string_view pEvent, const std::vector<std::string>& pParams) {
  std::string list;
  for (const auto& param : pParams) list += (list.empty() ? "" : ",") + quoteScript(param);
  return "onclick=\"" +
         escapeAttribute("ajaxRequest( MainForm.htmlFrame, " + quoteScript(pEvent) + " , [" + list +
                         "] );") +
         "\"";
}

namespace {

bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

// The data set behind a "ds:" value: "module.source" inside that data module
// of the session, "source" on the form; "dsmaster" of the form without one.
data::DataSet* findDataSet(ui::Component* form, std::string value) {
  // A missing main data module, a missing module or component, or a component that is not a
  // DataSourceComponent gives nullptr.
  if (value.empty()) value = "dsmaster";
  ui::Component* owner = form;
  if (auto dot = value.find('.'); dot != std::string::npos) {
    core::tdm_ov* dm = core::dm_ov();
    owner = dm ? dm->ov_FindDataModule(value.substr(0, dot)) : nullptr;
    value = value.substr(dot + 1);
  }
  if (!owner) return nullptr;
  auto* source = dynamic_cast<ui::DataSourceComponent*>(owner->FindComponent(value));
  return source ? source->Source().DataSet() : nullptr;
}

std::string dataSourceValue(const std::string& hint, bool radio) {
  auto at = hint.find(" ds:");
  std::size_t skip = 4;
  // A check box or switch needs " ds:" with a blank before it. A radio option also accepts "[ds:"
  // and then takes the first "ds:" in the hint; "x ds:mod.src]] y" gives "mod.src".
  if (at == std::string::npos && radio && hint.find("[ds:") != std::string::npos) {
    at = hint.find("ds:");
    skip = 3;
  }
  if (at == std::string::npos) return "";
  // At most 100 characters after the key are read, and every "]]" is removed before trimming so
  // closing brackets never stick to the name.
  std::string value = hint.substr(at + skip, 100);
  for (auto end = value.find("]]"); end != std::string::npos; end = value.find("]]"))
    value.erase(end, 2);
  value = base::trim(value);
  return value.substr(0, value.find(' '));
}

// The field name an earlier full render wrote into the event's parameters.
std::string fieldOfMarkup(const std::string& caption) {
  auto at = caption.find("field=");
  if (at == std::string::npos) return "";
  at += 6;
  // The name ends at the next apostrophe, the one quoteScript put after the parameter; without
  // one, the rest of the caption is taken.
  return base::trim(caption.substr(at, caption.find('\'', at) - at));
}

// The markup with its checked and disabled flags replaced by pFlags, written
// right after the input's type attribute.
std::string patchFlags(std::string caption, std::string_view typeAttribute,
                       const std::string& pFlags) {
  // Every old flag is removed first so flags never double up. type="checkbox" checked="" class=...
  // with pFlags disabled="" becomes type="checkbox" disabled="" class=...; a caption without the
  // type attribute comes back with its flags removed only.
  for (std::string_view flag : {"checked=\"\"", "disabled=\"\""})
    for (auto at = caption.find(flag); at != std::string::npos; at = caption.find(flag, at))
      caption.erase(at, flag.size());
  auto at = caption.find(typeAttribute);
  if (at == std::string::npos) return caption;
  at += typeAttribute.size();
  auto rest = caption.find_first_not_of(' ', at);
  return caption.substr(0, at) + " " + pFlags +
         (rest == std::string::npos ? "" : caption.substr(rest));
}

std::string flags(bool checked, bool disabled) {
  return std::string(checked ? "checked=\"\" " : "") + (disabled ? "disabled=\"\" " : "");
}

// The caption the label showed before it became a widget: it stands beside
// the box. A label already rendered keeps it inside its markup.
std::string widgetCaption(const ui::Label& label) {
  const std::string& caption = label.Caption;
  constexpr std::string_view open = "class=\"custom-control-label\"";
  constexpr std::string_view close = "</label></div>";
  // A rendered caption yields the text between the '>' after the label class and the last
  // </label></div>, so a second full render does not nest the old markup; broken markup gives "".
  if (const auto at = caption.find(open); at != std::string::npos) {
    const auto start = caption.find('>', at);
    const auto end = caption.rfind(close);
    if (start == std::string::npos || end == std::string::npos || end <= start) return "";
    return caption.substr(start + 1, end - start - 1);
  }
  return label.TextConversionHTML ? caption : base::htmlEscape(caption);
}

void showFieldError(const std::string& field, const std::exception& e) {
  if (auto* dm = core::dm_ov())
    dm->ov_ShowError(base::htmlEscape(field) + " " + base::htmlEscape(e.what()), 360, 360);
}

}  // namespace

data::DataSet* widgetDataSet(ui::Component* form, const ui::Label& label, bool radio) {
  return findDataSet(form, dataSourceValue(label.Hint, radio));
}

void renderCheckOrSwitch(LabelRender& r) {
  ui::Label& label = *r.label;
  const bool check = contains(r.prepared, "bschk:");
  const std::string kind = check ? "bschk" : "bsswt";
  std::string extra;
  // "*" on a switch picks the red-off, green-on colouring, and every '*' is then removed from the
  // hint.
  if (!check && contains(r.prepared, "*")) {
    extra = "custom-switch-off-danger custom-switch-on-success";
    std::erase(r.prepared, '*');
  }
  const std::string field = hintField(r.prepared);
  if (!field.empty()) r.prepared.erase(r.prepared.find("field:"));
  data::DataSet* ds = field.empty() ? nullptr : widgetDataSet(r.form, label, false);

  // The update pass changes nothing when the data set is missing or closed, or when no full render
  // has written a field into the caption.
  if (r.updateDBFields && !field.empty()) {
    if (!ds || !ds->Active()) return;
    const std::string name = fieldOfMarkup(label.Caption);
    if (name.empty()) return;
    try {
      const data::Field& f = ds->FieldByName(name);
      // A numeric field gives its integer, with null as 0; a text field gives 1 or 0 by
      // StoredFlagIsYes. A read error is shown and the old Tag stays.
      if (core::DataTypeIsNumber(f.DataType()))
        label.Tag = f.IsNull() ? 0 : f.AsInteger();
      else
        label.Tag = core::StoredFlagIsYes(f.AsString()) ? 1 : 0;
    } catch (const std::exception& e) {
      showFieldError(name, e);
    }
    // Only Tag 1 checks the box, and the box is enabled only while the data set edits or inserts
    // and the label is enabled.
    label.Caption = patchFlags(label.Caption, "type=\"checkbox\"",
                               flags(label.Tag == 1, !(editing(*ds) && label.Enabled)));
    return;
  }

  const std::string caption = widgetCaption(label);
  const std::string id = kind + "_" + label.Name + "__" + r.suffix;
  const std::string head = check ? "<div class=\"custom-control custom-checkbox\">"
                                 : "<div class=\"custom-control custom-switch " + extra + "\">";
  label.TextConversionHTML = true;
  // The field parameter written here is what fieldOfMarkup reads back on later update passes.
  label.Caption =
      head + "<input type=\"checkbox\" " + flags(label.Tag == 1, !label.Enabled) +
      "class=\"custom-control-input\" " +
      eventAttribute(kind, {kind + "=" + std::to_string(label.Tag),
                            (check ? "chk=" : "swt=") + label.Name, "field=" + field,
                            "query=" + (ds ? ds->Name() : std::string()), "form=" + r.form->Name}) +
      " id=\"" + escapeAttribute(id) + "\"><label class=\"custom-control-label\" for=\"" +
      escapeAttribute(id) + "\">" + caption + "</label></div>";
}

void renderRadioOption(LabelRender& r) {
  ui::Label& label = *r.label;
  const std::string sequence = ov_GetParamFromRGP(label.Name, core::rptSEQ);
  const std::string field = ov_GetParamFromRGP(label.Name, core::rptFIELD);
  const std::string value = ov_GetParamFromRGP(label.Name, core::rptVALUE);
  const bool bound = contains(label.Name, "_db");
  data::DataSet* ds = bound ? widgetDataSet(r.form, label, true) : nullptr;

  if (r.updateDBFields && bound) {
    if (!ds || !ds->Active()) return;
    const std::string name = fieldOfMarkup(label.Caption);
    if (name.empty()) return;
    bool checked = false;
    try {
      data::Field& f = ds->FieldByName(name);
      const bool number = core::DataTypeIsNumber(f.DataType());
      // A null number reads as "-1" and a null text as "", so an option with value "-1" matches a
      // null number field.
      const std::string text = f.IsNull() ? (number ? "-1" : "") : f.AsString();
      // Tag 999 checks the option and, while editing, writes its value into the field. Tag -999
      // clears the field and leaves it unchecked, and -1 stays unchecked without comparing. Any
      // other Tag checks the option when the field text equals value.
      if (label.Tag == 999) {
        checked = true;
        if (editing(*ds)) f.SetAsString(value);
      } else if (label.Tag == -999) {
        if (editing(*ds)) f.Clear();
      } else if (label.Tag != -1) {
        checked = text == value;
      }
    } catch (const std::exception& e) {
      showFieldError(name, e);
    }
    // Unlike the check box, only the data set's state decides the disabled flag here;
    // label.Enabled plays no part.
    label.Caption = patchFlags(label.Caption, "type=\"radio\"", flags(checked, !editing(*ds)));
    return;
  }

  std::string number = sequence;
  // Leading zeros go but one character stays: "007" gives "7" and "000" gives "0"; an empty
  // sequence stays empty.
  number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  const std::string caption = widgetCaption(label);
  const std::string id = "customRadio" + label.Name + "__" + r.suffix;
  label.TextConversionHTML = true;
  // The full render checks the option for Tag 1 or 999 and never disables it.
  label.Caption =
      "<div class=\"custom-control custom-radio\"><input class=\"custom-control-input\" "
      "type=\"radio\" " +
      flags(label.Tag == 1 || label.Tag == 999, false) +
      eventAttribute("bsrgp",
                     {"bsrgp=" + label.Name, "field=" + field, "value=" + value, "radio=" + number,
                      "query=" + (ds ? ds->Name() : std::string()), "form=" + r.form->Name}) +
      " name=\"" + escapeAttribute(id) + "\" id=\"" + escapeAttribute(id) +
      "\"><label class=\"custom-control-label\" for=\"" + escapeAttribute(id) + "\">" + caption +
      "</label></div>";
}

}  // namespace toolkit::widgets
