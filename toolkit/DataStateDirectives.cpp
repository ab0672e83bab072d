// The data-state pass: every control of a form that names a data source in
// its hint follows that data source's state. It runs on every state and data
// change (every record move), so hints are read with plain text searches.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/DataState.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {

namespace {

constexpr std::size_t kNpos = std::string::npos;
// Any blank followed by one of these ends a sub-value in subValue.
constexpr std::string_view kSubKeys[] = {"i-", "e-", "b-", "bof-", "eof-", "empty-", "ds:"};
// Label names before the underscore of a grid page bar's navigation labels; the grid's name
// follows the underscore.
constexpr std::string_view kPageBarLabels[] = {"labPageFirst", "labPagePrior", "labPageNext",
                                               "labPageLast"};

// Where sub-key key starts in v: at its start or after a blank.
std::size_t subKeyAt(std::string_view v, std::string_view key) {
  // A key matches only at the start or after a blank, so "b-" is not found in "ab-x"; the returned
  // position is the key's own, past the blank.
  if (v.substr(0, key.size()) == key) return 0;
  const std::size_t at = v.find(" " + std::string(key));
  return at == kNpos ? kNpos : at + 1;
}

// The text after sub-key key up to the next sub-key; nothing when absent.
std::optional<std::string> subValue(std::string_view v, std::string_view key) {
  const std::size_t at = subKeyAt(v, key);
  if (at == kNpos) return std::nullopt;
  // Example: in "i-Data Cadastro e-Data Edição b-Data" the key "e-" gives "Data Edição", cut at "
  // b-" and trimmed, so a value may hold blanks.
  std::string_view rest = v.substr(at + key.size());
  std::size_t end = rest.size();
  for (std::string_view k : kSubKeys)
    if (std::size_t next = rest.find(" " + std::string(k)); next < end) end = next;
  return base::trim(rest.substr(0, end));
}

std::string firstSubWord(std::string_view v, std::string_view key) {
  auto value = subValue(v, key);
  return value ? firstWordOf(*value) : std::string();
}

// A whole blank-separated word of v.
bool hasWord(std::string_view v, std::string_view word) {
  // The search steps one character past each match so later ones are still tried; a match counts
  // only between blanks or the ends, so "e-true" is not found in "be-true" and "e-fals" not in
  // "e-false".
  for (std::size_t at = 0; (at = v.find(word, at)) != kNpos; ++at) {
    const std::size_t end = at + word.size();
    if ((at == 0 || v[at - 1] == ' ') && (end == v.size() || v[end] == ' ')) return true;
  }
  return false;
}

// The facts of the data source that the directives ask about.
struct DataFacts {
  // With no data set, D is null, S inactive and empty true.
  data::DataSet* D = nullptr;
  data::DataSetState S = data::DataSetState::dsInactive;
  bool empty = true;
  bool atFirst = false;
  bool atLast = false;
  std::string_view stateKey;  // "i-", "e-", "b-" or "" when closed

  bool editing() const {
    return S == data::DataSetState::dsEdit || S == data::DataSetState::dsInsert;
  }
  bool browsing() const { return S == data::DataSetState::dsBrowse; }
};

DataFacts factsOf(data::DataSource& source) {
  DataFacts f;
  f.D = source.DataSet();
  f.S = f.D ? f.D->State() : data::DataSetState::dsInactive;
  // Asks the database for no count: a dataset holding a window knows
  // whether it is empty or on its last row without one.
  f.empty = !f.D || !f.D->Active() || f.D->IsEmpty();
  if (!f.empty) {
    // Both flags stay false for an empty or closed set; on a single record both are true.
    f.atFirst = f.D->RecNo() == 1;
    const std::optional<int> count = f.D->KnownRecordCount();
    // When KnownRecordCount gives a count, the last record is the one whose RecNo equals it;
    // otherwise OnLastRecord answers.
    f.atLast = count ? f.D->RecNo() == *count : f.D->OnLastRecord();
  }
  using enum data::DataSetState;
  // Any state other than insert, edit and browse gets an empty key, which the state-keyed rules
  // below treat as no state.
  f.stateKey = f.S == dsInsert ? "i-" : f.S == dsEdit ? "e-" : f.S == dsBrowse ? "b-" : "";
  return f;
}

std::optional<base::Color> colourOf(std::string_view word) {
  if (word.empty()) return std::nullopt;
  return base::colorFromName(word);
}

void setEnabled(ui::Component& form, ui::Control& control, bool enabled) {
  // With a service data module the change goes through ov_ObjectEnabled; without one Enabled is
  // set directly.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ObjectEnabled(&form, &control, enabled);
  else
    control.Enabled = enabled;
}

void stateEnable(ui::Component& form, ui::Control& control, std::string_view v,
                 const DataFacts& f) {
  // The state's true or false word applies first, then bof-false or eof-false may disable while
  // browsing (bof first), and the empty rule decides last: "b-true eof-false" on the last browsed
  // record ends disabled.
  if (!f.stateKey.empty()) {
    const std::string key(f.stateKey);
    if (hasWord(v, key + "true"))
      setEnabled(form, control, true);
    else if (hasWord(v, key + "false"))
      setEnabled(form, control, false);
    if (f.browsing()) {
      if (f.atFirst && hasWord(v, "bof-false"))
        setEnabled(form, control, false);
      else if (f.atLast && hasWord(v, "eof-false"))
        setEnabled(form, control, false);
    }
  }
  // When not editing, any mention of empty- decides: enabled only for empty-true on an empty set
  // or empty-false on a filled one, overriding b-true.
  if (!f.editing() && textContains(v, "empty-"))
    setEnabled(form, control, hasWord(v, f.empty ? "empty-true" : "empty-false"));
}

void stateColour(ui::Control& control, std::string_view v, const DataFacts& f) {
  // The first word of the state's sub-value is the colour: "i-clinfobk e-clskyblue" paints
  // clskyblue while editing and leaves the colour alone while browsing; an empty set then takes
  // the empty- colour.
  if (!f.stateKey.empty())
    if (auto c = colourOf(firstSubWord(v, f.stateKey))) control.Color = *c;
  if (!f.editing() && f.empty)
    if (auto c = colourOf(firstSubWord(v, "empty-"))) control.Color = *c;
}

// A navigation label of a grid page bar: the grid's name, else "".
std::string pageBarGrid(const ui::Component& control) {
  // Example: "labPageNext_gridOrders" gives "gridOrders"; only the text before the first
  // underscore is compared, exactly.
  const std::size_t cut = control.Name.find('_');
  if (cut == kNpos) return {};
  const std::string_view head = std::string_view(control.Name).substr(0, cut);
  for (std::string_view label : kPageBarLabels)
    if (head == label) return control.Name.substr(cut + 1);
  return {};
}

void stateFontColour(ui::Component& form, ui::Control& control, std::string_view v,
                     const DataFacts& f) {
  if (!controlpass::isLabel(control) && !controlpass::isEdit(control)) return;
  auto paint = [&](std::string_view key) {
    if (auto c = colourOf(firstSubWord(v, key))) control.Font.Color = *c;
  };
  if (f.editing()) {
    paint(f.stateKey);
  } else if (f.browsing()) {
    // Page bar labels take no b-, bof- or eof- colour; ov_GridPaginatorUpdateControls refreshes
    // the grid's bar instead, with -1 for both numbers.
    if (const std::string grid = pageBarGrid(control); !grid.empty()) {
      // The bar's own page decides which of its buttons stand ready.
      if (ui::Component* g = form.FindComponent(grid))
        if (core::tdm_ov* dm = core::dm_ov()) dm->ov_GridPaginatorUpdateControls(g, -1, -1);
    } else {
      // b- paints first, then bof- or eof- override it when present; bof- is checked first, which
      // matters on a one-record set.
      paint("b-");
      if (f.atFirst && subKeyAt(v, "bof-") != kNpos)
        paint("bof-");
      else if (f.atLast && subKeyAt(v, "eof-") != kNpos)
        paint("eof-");
    }
  }
  // The empty- colour comes last, so it wins over the state colour on an empty set.
  if (!f.editing() && f.empty) paint("empty-");
}

void stateCaption(ui::Control& control, std::string_view v, const DataFacts& f) {
  auto* label = dynamic_cast<ui::Label*>(&control);
  // The whole sub-value is used, so "e-Data Edição" sets a two-word caption; a closed set leaves
  // the caption.
  if (!label || !controlpass::isLabel(control) || f.stateKey.empty()) return;
  if (auto caption = subValue(v, f.stateKey)) label->Caption = *caption;
}

void stateClass(ui::Control& control, std::string_view v, const DataFacts& f) {
  std::string current;
  // Only the first word of each state's sub-value is a class; other states' classes are removed
  // and the current one added. With an empty state key all three are removed and none added.
  for (std::string_view key : {"i-", "e-", "b-"}) {
    const std::string cls = firstSubWord(v, key);
    if (cls.empty()) continue;
    if (key == f.stateKey)
      current = cls;
    else if (control.HasCls(cls))
      ov_RemoveCssClass(&control, cls);
  }
  if (!current.empty() && !control.HasCls(current)) ov_AddCssClass(&control, current);
}

// True when a block's visibility changed.
bool stateVisible(ui::Control& control, std::string_view v, const DataFacts& f) {
  // Only controls named with the ovBlock prefix report a change, and for them Enabled follows
  // Visible.
  const bool block = control.Name.starts_with("ovBlock");
  const bool was = control.Visible;
  if (!f.stateKey.empty()) {
    const std::string key(f.stateKey);
    if (hasWord(v, key + "true"))
      control.Visible = true;
    else if (hasWord(v, key + "false"))
      control.Visible = false;
  }
  // Unlike stateEnable, the empty rule applies even while editing, and it decides last.
  if (textContains(v, "empty-"))
    control.Visible = hasWord(v, f.empty ? "empty-true" : "empty-false");
  if (!block || control.Visible == was) return false;
  control.Enabled = control.Visible;
  return true;
}

// Whether the field holds value as a variant comparison reads it: numbers
// by their value ("1" equals 1), null never.
bool fieldEquals(const data::Field& field, const std::string& value) {
  if (field.IsNull()) return false;
  const data::FieldType t = field.DataType();
  if (data::IsIntegerType(t) || data::IsFloatType(t)) {
    // A blank text never equals a numeric field, so an empty value entry matches only a text field
    // holding an empty string.
    if (base::trim(value).empty()) return false;
    try {
      return field.AsFloat() == core::StrToFloat_Universal(value);
    } catch (const std::exception&) {
      return false;  // not a number: not equal
    }
  }
  return field.AsString() == value;
}

struct FieldChoice {
  // A is the first value- entry and B the second; the setting is a class for field-cls and
  // field-cls-ico and an icon for field-ico.
  std::string valueA, settingA, valueB, settingB;
};

// "value-S:cls-a value-N:cls-b" after the field's name.
FieldChoice readChoice(std::string_view rest) {
  FieldChoice c;
  auto entry = [](std::string_view e, std::string& value, std::string& setting) {
    // The first six characters are dropped unchecked as the "value-" prefix: "value-S:cls-a" gives
    // value "S" and setting "cls-a"; without a colon the setting is empty.
    e = e.size() > 6 ? e.substr(6) : std::string_view();
    const std::size_t colon = e.find(':');
    value = std::string(e.substr(0, colon));
    setting = colon == kNpos ? std::string() : base::trim(e.substr(colon + 1));
  };
  const std::size_t blank = rest.find(' ');
  // The first entry ends at the first blank; everything after it, trimmed, is the second.
  entry(rest.substr(0, blank), c.valueA, c.settingA);
  entry(blank == kNpos ? std::string_view() : base::trim(rest.substr(blank + 1)), c.valueB,
        c.settingB);
  return c;
}

// The caption's Font Awesome icon "fas fa-name" becomes "fas fa-" + icon.
std::string withIcon(const std::string& caption, const std::string& setting) {
  const std::size_t dash = setting.find('-');
  // The icon is the setting after its first dash: "ico-check" gives "check", and "check" stays as
  // it is.
  const std::string icon = dash == kNpos ? setting : setting.substr(dash + 1);
  const std::size_t at = caption.find("fa-");
  if (at == kNpos) return caption;
  // The name ends at a blank or at the quote that closes a class attribute.
  const std::size_t end = caption.find_first_of(" \"'", at);
  const std::string name = caption.substr(at + 3, end == kNpos ? kNpos : end - at - 3);
  // Styles are tried in this order and only the first hit is replaced: in <i class="fas fa-user">
  // the name is "user", "fa fa-user" is absent and "fas fa-user" becomes "fas fa-check". Without a
  // hit the caption is returned unchanged.
  for (std::string_view style : {"fa", "fas", "far", "fab"}) {
    const std::string from = std::string(style) + " fa-" + name;
    const std::size_t pos = caption.find(from);
    if (pos == kNpos) continue;
    std::string out = caption;
    out.replace(pos, from.size(), std::string(style) + " fa-" + icon);
    return out;
  }
  return caption;
}

void fieldDirectives(ui::Control& control, std::string_view h, const DataFacts& f) {
  if (!f.D || !f.D->Active()) return;
  for (std::string_view key : {"field-cls:", "field-cls-ico:", "field-ico:"}) {
    if (ov_PosHintProperty(key, h) == 0) continue;
    std::string v = ov_GetHintProperty(key, h);
    if (std::size_t ds = v.find(" ds:"); ds != kNpos) v.resize(ds);
    const std::string fieldName = firstWordOf(v);
    // A field the data set does not find leaves this directive out.
    const data::Field* field = fieldName.empty() ? nullptr : f.D->FindField(fieldName);
    if (!field) continue;
    // The value list starts after the first place the field name occurs in the directive's text.
    const std::string rest =
        base::trim(std::string_view(v).substr(v.find(fieldName) + fieldName.size()));
    const FieldChoice c = readChoice(rest);
    // Anything but valueA, a null field included, selects the B setting.
    const bool a = fieldEquals(*field, c.valueA);
    if (key == "field-ico:") {
      std::string caption;
      if (!ui::propToString(control.getProperty("Caption"), caption)) continue;
      control.setProperty("Caption", withIcon(caption, a ? c.settingA : c.settingB));
      continue;
    }
    // The unchosen class is removed before the chosen one is added, so a class both settings share
    // ends present.
    const std::string& drop = a ? c.settingB : c.settingA;
    const std::string& take = a ? c.settingA : c.settingB;
    if (!drop.empty() && control.HasCls(drop)) ov_RemoveCssClass(&control, drop);
    if (!take.empty() && !control.HasCls(take)) ov_AddCssClass(&control, take);
  }
}

// Unlike the control pass's test, an empty hint is skipped too.
bool skipped(const ui::Component& c) {
  const std::string& cls = c.ClassName();
  return cls.find("TAction") != kNpos || cls.find("THelp") != kNpos || !c.hasProperty("Hint") ||
         c.Hint.empty();
}

}  // namespace

void ov_DSReactiveCheck(ui::Component* pForm, ui::DataSourceComponent* pDS) {
  if (!pForm || !pDS) return;
  // Names are compared in lower case, so a hint's "ds:dsMaster" matches a source named "DSMASTER";
  // without a ds: word the control follows dsmaster.
  const std::string dsName = base::asciiLower(pDS->Name);
  const DataFacts f = factsOf(pDS->Source());
  bool blocksChanged = false;
  for (int i = 0; i < pForm->ComponentCount(); ++i) {
    auto* control = dynamic_cast<ui::Control*>(pForm->Components(i));
    if (!control || skipped(*control)) continue;
    const std::string& hint = control->Hint;
    if (!textContains(hint, "state-") && !textContains(hint, "field-")) continue;
    const std::string h = ov_NormalizeHintProperty(hint);
    std::string named = firstWordOf(ov_GetHintProperty("ds:", h));
    if (named.empty()) named = "dsmaster";
    if (base::asciiLower(named) != dsName) continue;

    auto directive = [&](std::string_view key) -> std::optional<std::string> {
      if (ov_PosHintProperty(key, h) == 0) return std::nullopt;
      return ov_GetHintProperty(key, h);
    };
    // Directives apply in this fixed order; field directives are tried for every matching control.
    if (auto v = directive("state-enable:")) stateEnable(*pForm, *control, *v, f);
    if (auto v = directive("state-color:")) stateColour(*control, *v, f);
    if (auto v = directive("state-font-color:")) stateFontColour(*pForm, *control, *v, f);
    if (auto v = directive("state-caption:")) stateCaption(*control, *v, f);
    if (auto v = directive("state-cls:")) stateClass(*control, *v, f);
    // A changed block is only noted; the resize after the loop runs once however many blocks
    // changed.
    if (auto v = directive("state-visible:")) blocksChanged |= stateVisible(*control, *v, f);
    fieldDirectives(*control, h, f);
  }
  // The remaining blocks close the gap (or make room) at once.
  if (blocksChanged)
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(pForm, true, true, true);
}

}  // namespace toolkit
