// The data navigator; see DBNavigator.h.
#include "platform/ui/DBNavigator.h"

#include <algorithm>

#include "platform/base/Json.h"
#include "platform/data/Query.h"
#include "platform/ui/PlatformTexts.h"

namespace ui {

namespace {

// Each entry gives three things for one button: the name VisibleButtons and OnClick use, the name
// the browser sends and receives, and the platform text shown as its hint.
struct ButtonInfo {
  std::string_view name;     // as VisibleButtons names it
  std::string_view browser;  // as the browser names it
  PlatformText hint;
};

// The browser gets the shown buttons in the order of this table, whatever order VisibleButtons
// lists them in. describe also mixes each button's position here into its fingerprint.
constexpr ButtonInfo kButtons[] = {
    {"nbFirst", "first", PlatformText::NavFirstRecord},
    {"nbPrior", "prior", PlatformText::NavPriorRecord},
    {"nbNext", "next", PlatformText::NavNextRecord},
    {"nbLast", "last", PlatformText::NavLastRecord},
    {"nbInsert", "insert", PlatformText::NavInsertRecord},
    {"nbDelete", "delete", PlatformText::NavDeleteRecord},
    {"nbEdit", "edit", PlatformText::NavEditRecord},
    {"nbPost", "post", PlatformText::NavPostEdit},
    {"nbCancel", "cancel", PlatformText::NavCancelEdit},
    {"nbRefresh", "refresh", PlatformText::NavRefreshData},
};

// Accepts either name: the VisibleButtons name with case ignored ("NBFIRST" matches), or the
// browser name exactly ("first"), which is what browser events carry. Any other name gives null.
const ButtonInfo* findButton(std::string_view name) {
  for (const ButtonInfo& b : kButtons)
    if (base::iequals(b.name, name) || b.browser == name) return &b;
  return nullptr;
}

}  // namespace

DBNavigator::DBNavigator(Component* owner)
    : Control(owner), SourceBinding(static_cast<const Component&>(*this)) {
  Width = 241;
  Height = 25;
}

const ClassInfo& DBNavigator::staticClassInfo() {
  using T = DBNavigator;
  static const ClassInfo info =
      dataSourceProp(ClassBuilder<T>("TUniDBNavigator", &Control::staticClassInfo())
                         .prop("VisibleButtons", &T::VisibleButtons)
                         .prop("ConfirmDelete", &T::ConfirmDelete))
          .build();
  return info;
}

// A button is usable only if VisibleButtons lists it and the dataset is open; after that, the
// dataset's state and position decide. Example: at RecNo 1 of 5 while browsing, first and prior
// are off and next and last are on; while editing, only post and cancel are on.
bool DBNavigator::buttonEnabled(std::string_view button) const {
  const ButtonInfo* b = findButton(button);
  if (!b || std::none_of(VisibleButtons.begin(), VisibleButtons.end(),
                         [b](const std::string& v) { return base::iequals(v, b->name); }))
    return false;
  const data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  const data::DataSetState state = ds->State();
  const bool browsing = state == data::DataSetState::dsBrowse;
  const int recNo = ds->RecNo(), count = ds->RecordCount();
  const std::string_view n = b->browser;
  if (n == "first" || n == "prior") return browsing && recNo > 1;
  if (n == "next" || n == "last") return browsing && recNo < count;
  if (n == "insert" || n == "refresh") return browsing;
  if (n == "delete" || n == "edit") return browsing && count > 0;
  // Post and cancel are on in any state other than dsBrowse.
  return !browsing;  // post and cancel
}

void DBNavigator::describe(PropWriter& out) const {
  Control::describe(out);
  // print fingerprints everything the buttons JSON depends on. Each shown button adds its table
  // position times two, plus one when enabled (nbNext enabled adds 2*2+1 = 5), and then each hint
  // text is added.
  std::uint64_t print = 11;
  std::vector<std::pair<const ButtonInfo*, bool>> shown;
  for (const ButtonInfo& b : kButtons) {
    if (std::none_of(VisibleButtons.begin(), VisibleButtons.end(),
                     [&b](const std::string& v) { return base::iequals(v, b.name); }))
      continue;
    const bool enabled = buttonEnabled(b.name);
    shown.emplace_back(&b, enabled);
    print =
        PropWriter::mix(print, static_cast<std::uint64_t>(&b - kButtons) * 2 + (enabled ? 1 : 0));
  }
  // The hints are replaceable texts, read once per answer.
  std::vector<std::string> hints;
  for (const auto& [b, enabled] : shown) {
    hints.push_back(platformText(b->hint));
    print = PropWriter::mix(print, PropWriter::fingerprintOf(hints.back()));
  }
  // The JSON lists the shown buttons in table order, as {"name":"first","hint":...,"enabled":true}
  // objects.
  out.addLazy("buttons", print, [&] {
    std::string json = "[";
    for (size_t i = 0; i < shown.size(); ++i) {
      if (i) json += ",";
      json += "{\"name\":" + base::jsonString(shown[i].first->browser) +
              ",\"hint\":" + base::jsonString(hints[i]) +
              ",\"enabled\":" + (shown[i].second ? "true" : "false") + "}";
    }
    return json + "]";
  });
  // confirmDelete carries the platform's question text, or an empty string when ConfirmDelete is
  // off.
  out.add("confirmDelete",
          ConfirmDelete ? platformText(PlatformText::NavDeleteRecordQuestion) : std::string());
}

// buttonEnabled is checked again, so a click the browser sent for a button that has since become
// unusable does nothing. It also requires an active dataset, so ds is not null below.
void DBNavigator::BtnClick(std::string_view button) {
  const ButtonInfo* b = findButton(button);
  if (!b || !buttonEnabled(b->name)) return;
  data::DataSet* ds = DataSet();
  const std::string_view n = b->browser;
  try {
    // Refresh acts only on a data::Query. For any other dataset the button changes nothing, but
    // OnClick still runs.
    if (n == "first")
      ds->First();
    else if (n == "prior")
      ds->Prior();
    else if (n == "next")
      ds->Next();
    else if (n == "last")
      ds->Last();
    else if (n == "insert")
      ds->Insert();
    else if (n == "delete")
      ds->Delete();
    else if (n == "edit")
      ds->Edit();
    else if (n == "post")
      ds->Post();
    else if (n == "cancel")
      ds->Cancel();
    else if (auto* query = dynamic_cast<data::Query*>(ds))
      query->Refresh();
  } catch (const data::EAbortOperation&) {
    return;  // a Before* handler said no
  }
  // OnClick runs only after the dataset operation returned without an abort. The handler is copied
  // first, so the call does not depend on the stored handler staying in place while it runs.
  if (const EventHandler* h = findEvent("OnClick")) {
    EventHandler handler = *h;
    EventArgs args;
    args.browserEvent = "nav";
    // The parameter is the VisibleButtons name ("nbFirst"), not the browser name the event arrived
    // with.
    args.params.emplace_back("button", std::string(b->name));
    handler(*this, args);
  }
}

// The browser's "nav" event carries the browser name in "button"; BtnClick resolves it through
// findButton.
bool DBNavigator::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent != "nav") return false;
  BtnClick(args.param("button"));
  return true;
}

}  // namespace ui
