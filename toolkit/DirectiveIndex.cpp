/*
 * Keeps a fixed index of hint directives, grouped into named families, each with the keys it
 * reads, the sub-keys or variants inside their values and the pass that reads them, plus a second
 * table of the entries the passes write into hints at run time. Both tables are built once, on
 * first call, and handed out by reference. ov_DirectiveFamiliesOf scans the family table for an
 * exact key match and adds "widget" for heading keys. Every name, key and description is a view of
 * a string literal, so the views it returns never dangle.
 */
#include "toolkit/DirectiveIndex.h"

#include <algorithm>

namespace toolkit {

namespace {

// "bsh" + one digit + ":": the widget pass's heading keys.
bool isHeadingKey(std::string_view key) {
  // Exactly five characters: "bsh5:" matches, while "bsh10:", "BSH5:" and "bsh5" do not.
  return key.size() == 5 && key.substr(0, 3) == "bsh" && key[3] >= '0' && key[3] <= '9' &&
         key[4] == ':';
}

}  // namespace

// The table is a function-local static, so it is built on first call and the reference stays valid
// for the rest of the run.
const std::vector<DirectiveFamily>& ov_DirectiveFamilies() {
  // A key may belong to more than one family: "width:" and "height:" are in form sizing and
  // alignment, "cols:" in control and block grid, "hide:" in alignment and block grid, "ds:" in
  // data-state and lookup, and "field-ico:" in control and data-state.
  static const std::vector<DirectiveFamily> families = {
      {"form sizing",
       {"modal:", "width:max", "height:max", "width:", "height:", "frm-align:left",
        "frm-align:right", "frm-align:top", "frm-align:bottom"},
       {"fix"},
       "layout entry and form sizing"},
      {"control",
       {"hint:",      "link:",       "dial:",      "mail:",     "cols:",   "pdf:",        "video:",
        "qrcode:",    "img:",        "img-cls:",   "carousel:", "cls:",    "label-wrap:", "ico:",
        "field-ico:", "label-link:", "ico-stack:", "round:",    "border:", "inputico:"},
       {"t:", "w:", "d:", "c:", "a:"},
       "control pass"},
      {"widget",
       {"ovalert:", "ovfeature:", "bsalert:", "bslabel:", "bsbtn:", "bsedit:", "bsemail:",
        "bspassword:", "bsmemo:", "bsdate:", "bschk:", "bsswt:"},
       {},
       "widget pass"},
      {"alignment",
       {"fontsize-r:", "caption-dots:", "caption-hide:", "hide:", "disable:", "pos-l:", "pos-r:",
        "pos-t:", "pos-b:", "scale:", "min-height:", "max-height:", "height:", "min-width:",
        "max-width:", "width:", "alignment:", "align:", "center:"},
       {"mobile-", "mobile-v-", "mobile-h-"},
       "alignment pass"},
      {"edit decoration",
       {"[[EDIT_COLOR]]", "keyboard:", "valid-required:", "form-label:", "form-label-bg:",
        "form-label-color:", "focus-color:off"},
       {},
       "edit pass"},
      {"mask", {"mask:"}, {}, "edit masks"},
      {"collapse", {"collapse:"}, {"off-", "icons:", "collapsed"}, "collapsing panels"},
      {"block grid",
       {"cols:", "hr:", "hr-childs:", "hr-sumchild:", "hide:", "hideh:", "noborder-all",
        "noborder-left", "noborder-right", "noborder-top", "noborder-bottom"},
       {"xs-", "sm-", "md-", "lg-", "xl-", "4k-", "8k-", "mobile-", "mobile-v-", "mobile-h-"},
       "responsive block grid and block heights"},
      {"grid page bar", {"grid-paginator"}, {}, "grid page bar"},
      {"data-state",
       {"ds:", "state-enable:", "state-color:", "state-font-color:", "state-caption:", "state-cls:",
        "state-visible:", "field-cls:", "field-ico:", "field-cls-ico:"},
       {},
       "data-state directives"},
      {"combo value list", {"cbbx:"}, {}, "combo value lists"},
      {"validation", {"valid:", "ifvisible:", "ifenabled:"}, {}, "form validation"},
      {"translation",
       {"translate:", "title:translate(", "grid-header:translate("},
       {"except-"},
       "form translation"},
      {"lookup", {"tbl:", "ds:", "lkpfilter:", "saveto:"}, {}, "lookup engine"},
      {"grid column directive list", {"fieldmasks:"}, {}, "grid services"},
  };
  // Callers get the same object on every call and must not rely on any copy.
  return families;
}

// A documentation table only: nothing in this file reads its entries back.
const std::vector<RunTimeHintEntry>& ov_RunTimeHintEntries() {
  static const std::vector<RunTimeHintEntry> entries = {
      {"width:n|ov_wupd, height:n|ov_hupd", "form sizing", "a form's design size, recorded once"},
      {"caption-dots-default:", "alignment pass", "the full caption before truncation"},
      {"|cls:ov-cursor-pointer|", "collapse set-up of the control pass",
       "clickable look of collapse heads"},
      {"|cls:color-black ov-font-size-16 ov-cursor-pointer|ico:",
       "collapse set-up of the control pass", "clickable look and icon of collapse heads"},
      {" expanded-n inside hr-childs:", "collapsing panels", "the block is folded to the height n"},
      {"closebtn:false", "form launcher of the application shell", "tab without close button"},
      {"ovfrmloaded:", "block grid",
       "a block hint of the form was replaced from the block override file"},
      {"invalidate:", "form validation", "the control failed (true) or passed (false) validation"},
      {"|state-visible:empty-false ds:dsSearchMaster", "record screens", "search-bar visibility"},
      {"|showpk", "record screens", "show the key column"},
  };
  return entries;
}

// Order of the result follows the family table, with "widget" last for heading keys.
std::vector<std::string_view> ov_DirectiveFamiliesOf(std::string_view key) {
  std::vector<std::string_view> found;
  // Only keys are compared, never extra, so a variant such as "mobile-" or "xs-" yields no family.
  for (const DirectiveFamily& family : ov_DirectiveFamilies())
    if (std::find(family.keys.begin(), family.keys.end(), key) != family.keys.end())
      found.push_back(family.name);
  // No widget key has the heading form, so this never repeats "widget".
  if (isHeadingKey(key)) found.push_back("widget");
  // Empty when the key belongs to no family and is not a heading key.
  return found;
}

}  // namespace toolkit
