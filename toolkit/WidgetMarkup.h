// The pieces of the widget pass: the markup of the label widgets and of the
// check boxes, switches and radio options, and the small text helpers they
// share. Only the widget pass and the radio helpers include this.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {
class DataSet;
}  // namespace data
namespace ui {
class Component;
class HTMLFrame;
class Label;
class Panel;
}  // namespace ui

namespace toolkit::widgets {

// One recognised label while the pass renders it.
struct LabelRender {
  ui::Component* form = nullptr;  // the form or frame the pass visits
  ui::Label* label = nullptr;
  std::string prepared;  // the prepared hint; the branches rewrite it
  std::string plain;     // the normalised hint, for "caption:" and "texthint:"
  std::string suffix;    // the id suffix of this render
  bool updateDBFields = false;
  int tabIni = 0;             // first tab of the tab bars' window
  bool mobileScreen = false;  // tab bars show one tab at a time
};

// A hint as the branches read it: brackets gone, normalised, trimmed, one
// trailing blank.
std::string prepareHint(std::string_view hint);
// The field a check box or switch hint binds ("field:"), "" when unbound.
std::string hintField(std::string_view prepared);
// The data set of a bound widget: its hint's "ds:" (a data source of the
// form, or "module.source" of the session), else the form's "dsmaster";
// null when not found.
data::DataSet* widgetDataSet(ui::Component* form, const ui::Label& label, bool radio);

// "contains": an empty needle is never contained.
bool contains(std::string_view text, std::string_view needle);
// The first blank-separated word after the first pKey of pText ("" when
// there is no pKey).
std::string firstWordAfter(std::string_view pText, std::string_view pKey);
// A value as a single-quoted script string, for an attribute in double quotes.
std::string quoteScript(std::string_view value);
// Text for an attribute in double quotes: "&", "\"" and "<" escaped.
std::string escapeAttribute(std::string_view text);
// The onclick attribute that posts pEvent with pParams ("name=value") to the
// main screen's HTML frame.
std::string eventAttribute(std::string_view pEvent, const std::vector<std::string>& pParams);

// The label widgets of the branch table, in its order; false when none of
// them matches the prepared hint (check boxes, radio options and bars are
// not theirs).
bool renderLabelWidget(LabelRender& r);
// A check box or switch ("bschk:", "bsswt:").
void renderCheckOrSwitch(LabelRender& r);
// A radio option (a label named "bsrgp" + field + sequence + "_" + value).
void renderRadioOption(LabelRender& r);
// A tab, pill or card-tab bar ("bstabs:", "bspills:", "bscardtabs_"); false
// when the label is none of them. A bar whose page control is missing is
// left as it is.
bool renderTabBar(LabelRender& r);
// The carousel, picture or video of a viewer frame ("bscarousel:",
// "bsimg:", "bsvideo:"), its ids ending in pSuffix; false, and the frame
// left as it is, for any other hint.
bool renderHtmlFrame(ui::HTMLFrame& frame, const std::string& prepared, const std::string& suffix);
// A card panel: "bscard__" rounds it, "bscardheader_" + colour + "__" +
// title and "bscardfooter_" draw a card's header or footer in it.
void renderCardPanel(ui::Panel& panel, const std::string& prepared, const std::string& plain);
// How many tabs past the first a bar of pEvent ("bstabs", "bspills",
// "bscardtabs") shows.
int tabWindowSize(std::string_view pEvent, bool mobile);

}  // namespace toolkit::widgets
