// The alignment pass over the controls of a form or frame.
#include "toolkit/AlignmentPass.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutSession.h"

namespace toolkit {

using layout::contains;

namespace {

// Used as the "not found" result of findKey and of every std::string search here.
constexpr size_t kNpos = std::string::npos;
// Because substr counts bytes, the window is 300 bytes of UTF-8 rather than 300 characters.
constexpr size_t kWordWindow = 300;  // characters read after a sub-key

// True for a UTF-8 continuation byte (top bits 10), which starts no character. charCount and
// firstChars skip these bytes, so a multi-byte character counts once and is never cut in half.
bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts only the bytes that start a character. For example, "café" is five bytes but gives 4.
size_t charCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += isContinuation(c) ? 0 : 1;
  return n;
}

// Each step moves past one lead byte and its continuation bytes. An n of 0 or an empty s gives an
// empty string, and an n beyond the length gives all of s.
std::string firstChars(std::string_view s, size_t n) {
  size_t at = 0;
  while (n > 0 && at < s.size()) {
    ++at;
    while (at < s.size() && isContinuation(s[at])) ++at;
    --n;
  }
  return std::string(s.substr(0, at));
}

// Where key starts in text as a word of its own (at the start or after a
// blank), kNpos when it does not.
size_t findKey(std::string_view text, std::string_view key) {
  if (text.substr(0, key.size()) == key) return 0;
  const std::string blanked = " " + std::string(key);
  // Searching for " key" finds the first occurrence with a blank before it, and the +1 skips that
  // blank. For "a w:5 b" and "w:" the result is 2.
  const size_t at = text.find(blanked);
  return at == kNpos ? kNpos : at + 1;
}

// The word after key (up to a blank); nullopt when the key is absent.
std::optional<std::string> wordAfter(std::string_view text, std::string_view key) {
  // For "ref w:50% off:10" and key "w:" the result is "50%". A key at the very end of text gives
  // an empty word, not nullopt.
  const size_t at = findKey(text, key);
  if (at == kNpos) return std::nullopt;
  std::string_view rest = text.substr(at + key.size()).substr(0, kWordWindow);
  return std::string(rest.substr(0, rest.find(' ')));
}

// Values outside ±1,000,000,000 are rejected as well as unparsable text, so the cast to int cannot
// overflow.
std::optional<int> toInt(std::string_view text) {
  auto value = base::parseInt(base::trim(text));
  if (!value || *value > 1'000'000'000LL || *value < -1'000'000'000LL) return std::nullopt;
  return static_cast<int>(*value);
}

// The percentage is whatever layout::digitsOr reads from word, falling back to 0. The product is
// taken in long long and then divided, truncating: 50 of 301 gives 150.
int percentOf(std::string_view word, int whole) {
  return static_cast<int>(static_cast<long long>(layout::digitsOr(word, 0)) * whole / 100);
}

// When layout::module() gives null, all flags stay false and both sizes stay 0, so every device
// test below treats the screen as desktop.
struct Device {
  bool mobile = false;
  bool portrait = false;
  bool landscape = false;
  int screenWidth = 0;
  int screenHeight = 0;
};

// Each pass reads the device once and passes the copy down, so every control of that pass sees the
// same flags.
Device device() {
  Device d;
  if (const core::Tmm* m = layout::module()) {
    d.mobile = m->varB_Mobile_Screen;
    d.portrait = m->varB_Mobile_Screen_Portrait;
    d.landscape = m->varB_Mobile_Screen_Landscape;
    d.screenWidth = m->varI_ScreenWidth;
    d.screenHeight = m->varI_ScreenHeight;
  }
  return d;
}

// Whether a device word ("mobile-v", "mobile-h", "mobile", "desktop") names
// the screen in use.
bool namesThisDevice(std::string_view word, const Device& d) {
  if (word == "mobile-v") return d.portrait;
  if (word == "mobile-h") return d.landscape;
  if (word == "mobile") return d.mobile;
  if (word == "desktop") return !d.mobile;
  // Any other word names no device, so "hide:" with it leaves the control shown.
  return false;
}

// The number after prefix ("mobile-v-150" gives "150"), up to a blank.
std::string numberAfter(std::string_view value, std::string_view prefix) {
  // Matches the first occurrence of prefix anywhere in value, not only at a word start. A missing
  // prefix gives an empty string, which toInt later rejects.
  const size_t at = value.find(prefix);
  if (at == kNpos) return {};
  std::string_view rest = value.substr(at + prefix.size());
  return std::string(rest.substr(0, rest.find(' ')));
}

// A bare "mobile-" variant: "mobile-" followed by a number.
std::optional<std::string> bareMobileNumber(std::string_view value) {
  // Tries each "mobile-" in turn and accepts the first one whose next character is a digit or '-'.
  // So "mobile-150" gives "150", while "mobile-center" is passed over. Reading from
  // value.substr(at) takes the number at that occurrence rather than an earlier one.
  for (size_t at = value.find("mobile-"); at != kNpos; at = value.find("mobile-", at + 1)) {
    const size_t next = at + 7;
    if (next < value.size() &&
        (std::isdigit(static_cast<unsigned char>(value[next])) || value[next] == '-'))
      return numberAfter(value.substr(at), "mobile-");
  }
  return std::nullopt;
}

// The word of a size or alignment value that counts on this device; nullopt
// on a mobile screen without a matching variant.
std::optional<std::string> deviceWord(std::string value, const Device& d) {
  // Everything from the first '.' on is dropped, so "12.5" reads as "12".
  value = value.substr(0, value.find('.'));
  // Orientation variants are tried before plain mobile ones. For "100 mobile-v-80", a portrait
  // screen gives "80".
  if (d.portrait && contains(value, "mobile-v")) return numberAfter(value, "mobile-v-");
  if (d.landscape && contains(value, "mobile-h")) return numberAfter(value, "mobile-h-");
  // On a mobile screen without a matching variant the result is nullopt, so the desktop word never
  // applies there.
  if (d.mobile) {
    if (auto bare = bareMobileNumber(value)) return bare;
    // A word variant ("alignment:left mobile-center").
    const size_t at = value.find("mobile-");
    // Skips "mobile-v-" and "mobile-h-" so that only a word variant is taken. For example, "left
    // mobile-center" on a mobile screen gives "center".
    if (at != kNpos && value.substr(at, 9) != "mobile-v-" && value.substr(at, 9) != "mobile-h-")
      return numberAfter(value.substr(at), "mobile-");
    return std::nullopt;
  }
  // The desktop word is the first one: "100 mobile-v-80" gives "100".
  const std::string trimmed = base::trim(value);
  return trimmed.substr(0, trimmed.find(' '));
}

// Any word other than "parent" is looked up by name in form. An unknown name, or a component that
// is not a control, gives null.
ui::Control* reference(std::string_view word, ui::Control& control, ui::Component* form) {
  if (word == "parent") return control.Parent();
  return dynamic_cast<ui::Control*>(ov_FindControl(word, form));
}

// Does nothing when layout::services() is null.
void notFound(std::string_view what, std::string_view word) {
  if (core::tdm_ov* dm = layout::services())
    dm->ov_ShowError(std::string(what) + " Obj:" + std::string(word) + " not found.", 360, 360);
}

// ---- labels ----

void fontSize(ui::Label& label, const std::string& hint, const Device& d) {
  // A position of 0 counts as absent here, as in the other ov_PosHintProperty checks in this file.
  if (ov_PosHintProperty("fontsize-r:", hint) == 0) return;
  const std::string value = ov_GetHintProperty("fontsize-r:", hint);
  // The desktop size is the first word. An unparsable word keeps the current font size.
  int size = toInt(value.substr(0, value.find(' '))).value_or(label.Font.Size);
  // On a portrait or landscape screen only that orientation's variant counts. Without it, the size
  // stays as it was. For "14 mobile-v-11", portrait gives 11, while landscape keeps the current
  // size.
  if (d.portrait || d.landscape) {
    const std::string_view prefix = d.portrait ? "mobile-v-" : "mobile-h-";
    size = contains(value, prefix) ? toInt(numberAfter(value, prefix)).value_or(label.Font.Size)
                                   : label.Font.Size;
  }
  label.Font.Size = size;
}

void captionDots(ui::Label& label, const Device& d) {
  if (ov_PosHintProperty("caption-dots:", label.Hint) == 0) return;
  const std::string value = ov_GetHintProperty("caption-dots:", label.Hint);
  // n is the character limit read from the value's digits, 0 when there are none.
  const size_t n = static_cast<size_t>(layout::digitsOr(value, 0));
  // The third test also matches inside "mobile-v-" and "mobile-h-", so when d.mobile is set either
  // of those variants cuts the caption whatever the orientation.
  const bool cut = (contains(value, "mobile-v-") && d.portrait) ||
                   (contains(value, "mobile-h-") && d.landscape) ||
                   (contains(value, "mobile-") && d.mobile);
  if (cut) {
    // Only a caption shorter than n is left alone. One of exactly n characters still gets "..."
    // appended.
    if (charCount(label.Caption) < n) return;
    // The full caption is saved under "caption-dots-default:" before the first cut, so it can be
    // restored on another device. A caption already holding "..." is taken as cut and is not saved
    // over.
    if (!contains(label.Caption, "..."))
      label.Hint = ov_SetHintProperty(label.Caption, "caption-dots-default:", label.Hint, false);
    // For example, "Hello world" with n=5 becomes "Hello...".
    label.Caption = firstChars(label.Caption, n) + "...";
  } else if (ov_PosHintProperty("caption-dots-default:", label.Hint) > 0) {
    label.Caption = ov_GetHintProperty("caption-dots-default:", label.Hint);
  }
}

// The caption text inside a button's icon HTML, hidden on the devices
// "caption-hide:" names.
void captionHide(ui::BitBtn& button, const Device& d) {
  if (!contains(button.Hint, "caption-hide:")) return;
  const std::string word = ov_GetHintProperty("caption-hide:", button.Hint);
  // text is the "caption:" value, cleared when "caption-hide:" names the current screen.
  std::string text = ov_GetHintProperty("caption:", button.Hint);
  if ((word == "mobile-v" && d.portrait) || (word == "mobile-h" && d.landscape) ||
      (word == "mobile" && d.mobile))
    text.clear();
  std::string& html = button.Caption.edit();
  // The shown caption is taken as the text between the last '>' before the first "</span>" and
  // that "</span>". If either is missing, the HTML is left unchanged.
  const size_t close = html.find("</span>");
  if (close == kNpos) return;
  const size_t open = html.rfind('>', close);
  if (open == kNpos) return;
  const std::string shown = html.substr(open + 1, close - open - 1);
  if (!shown.empty()) {
    // Every occurrence of the shown text anywhere in the HTML is swapped for text, going through
    // the "[-]" marker.
    html = core::replaceAll(core::replaceAll(html, shown, "[-]"), "[-]", text);
  } else {
    // For an empty span, text is put inside the first "></span>" found.
    const size_t empty = html.find("></span>");
    if (empty == kNpos) return;
    html = html.substr(0, empty + 1) + text + "</span>";
  }
}

// ---- every control, piece by piece ----

void positions(ui::Control& control, std::string_view piece) {
  // Without a parent there is no area to measure, so nothing moves.
  ui::Control* parent = control.Parent();
  if (!parent) return;
  // With '%' the number is a percentage of the parent's width or height; otherwise it is pixels.
  // Keys apply in order, so "pos-r:" overrides "pos-l:". For "pos-r:10%" with a parent width of
  // 400, Left becomes 360.
  const bool percent = contains(piece, "%");
  const int n = layout::digitsOr(piece, 0);
  auto value = [&](int whole) { return percent ? percentOf(piece, whole) : n; };
  if (contains(piece, "pos-l:")) control.Left = value(parent->Width);
  if (contains(piece, "pos-r:")) control.Left = parent->Width - value(parent->Width);
  if (contains(piece, "pos-t:")) control.Top = value(parent->Height);
  if (contains(piece, "pos-b:")) control.Top = parent->Height - value(parent->Height);
}

// The offset after " off:" of a height: a number, or a control's height
// with an optional "+n".
int heightOffset(std::string_view word, ui::Component* form) {
  // Otherwise the part before '+' names a control: "header+5", with header's height 40, gives 45.
  // An unknown name falls back to the digits found in the word.
  if (auto n = toInt(word)) return *n;
  const size_t plus = word.find('+');
  auto* other = dynamic_cast<ui::Control*>(ov_FindControl(word.substr(0, plus), form));
  if (!other) return layout::digitsOr(word, 0);
  return other->Height + (plus == kNpos ? 0 : toInt(word.substr(plus + 1)).value_or(0));
}

bool scale(ui::Control& control, std::string_view piece, ui::Component* form, const Device& d) {
  std::string value = ov_GetHintProperty("scale:", piece);
  // With " mobile-off", scaling is skipped on a mobile screen, and the true result lets the
  // control's other directives still run. Elsewhere the marker is removed before the reference
  // word is read.
  if (contains(value, " mobile-off")) {
    if (d.mobile) return true;
    value = core::replaceAll(value, " mobile-off", "");
  }
  const std::string word = value.substr(0, value.find(' '));
  ui::Control* ref = reference(word, control, form);
  // An unknown reference reports an error, and the false result ends all work on this control.
  if (!ref) {
    notFound("SCALE", word);
    return false;
  }
  // The "off:" word is taken only as digits for width, but for height it goes through
  // heightOffset, which also accepts a control name.
  const std::string offWord = wordAfter(value, "off:").value_or("");
  // For "w:50%-left" with a reference width of 800, "off:10" and Left 20, the width is
  // 400-10-20=370.
  if (auto w = wordAfter(piece, "w:")) {
    const size_t left = w->find("-left");
    const bool minusLeft = left != kNpos;
    const std::string size = w->substr(0, left);
    int width = contains(size, "%") ? percentOf(size, ref->Width) : toInt(size).value_or(0);
    width -= layout::digitsOr(offWord, 0);
    if (minusLeft) width -= control.Left;
    // Results of zero or less are ignored, so the size never becomes non-positive.
    if (width > 0) control.Width = width;
  }
  if (auto h = wordAfter(piece, "h:")) {
    const size_t top = h->find("-top");
    const bool minusTop = top != kNpos;
    const std::string size = h->substr(0, top);
    int height = contains(size, "%") ? percentOf(size, ref->Height) : toInt(size).value_or(0);
    if (!offWord.empty()) height -= heightOffset(offWord, form);
    if (minusTop) height -= control.Top;
    if (height > 0) control.Height = height;
  }
  return true;
}

// The number helper gives nullopt when the key is absent or the value has no word for this device.
// An unparsable word yields the current size, so nothing changes. Max and min only shrink or grow
// the size, and the fixed "height:" and "width:" run last, so they win over both bounds.
void sizes(ui::Control& control, const std::string& hint, const Device& d) {
  auto number = [&](std::string_view key, int current) -> std::optional<int> {
    if (ov_PosHintProperty(key, hint) == 0) return std::nullopt;
    auto word = deviceWord(ov_GetHintProperty(key, hint), d);
    if (!word) return std::nullopt;
    return toInt(*word).value_or(current);
  };
  if (auto n = number("max-height:", control.Height); n && *n < control.Height) control.Height = *n;
  if (auto n = number("min-height:", control.Height); n && *n > control.Height) control.Height = *n;
  if (auto n = number("height:", control.Height)) control.Height = *n;
  if (auto n = number("max-width:", control.Width); n && *n < control.Width) control.Width = *n;
  if (auto n = number("min-width:", control.Width); n && *n > control.Width) control.Width = *n;
  if (auto n = number("width:", control.Width)) control.Width = *n;
}

void textAlignment(ui::Control& control, const std::string& hint, const Device& d) {
  // Only controls that expose an "Alignment" property are touched. A word other than right, left
  // or center leaves the alignment as it is.
  if (ov_PosHintProperty("alignment:", hint) == 0 || !control.hasProperty("Alignment")) return;
  auto word = deviceWord(ov_GetHintProperty("alignment:", hint), d);
  if (!word) return;
  if (*word == "right") control.setProperty("Alignment", std::string("taRightJustify"));
  if (*word == "left") control.setProperty("Alignment", std::string("taLeftJustify"));
  if (*word == "center") control.setProperty("Alignment", std::string("taCenter"));
}

// "r:", "l:", "w" offsets: a number, or the control's own size ("w", "-w")
// plus a signed number.
int alignOffset(std::string_view word, char letter, int ownSize) {
  // A word without the letter is a plain number, 0 if unparsable. With own size 50, "w+10" gives
  // 60, "-w" gives -50 and "-w-5" gives -55.
  const size_t at = word.find(letter);
  if (at == kNpos) return toInt(word).value_or(0);
  const bool negated = at > 0 && word[at - 1] == '-';
  const int extra = toInt(word.substr(at + 1)).value_or(0);
  return (negated ? -ownSize : ownSize) + extra;
}

bool alignTo(ui::Control& control, std::string_view piece, ui::Component* form) {
  const std::string value = ov_GetHintProperty("align:", piece);
  const std::string word = value.substr(0, value.find(' '));
  ui::Control* ref = reference(word, control, form);
  if (!ref) {
    notFound("ALIGN", word);
    return false;
  }
  // Keys apply in turn, so "l:" overrides "r:" and "b:" overrides "t:". For "r:-w" with a
  // reference at Left 100 and Width 200 and an own width of 50, Left is 250, which puts the right
  // edges flush.
  if (auto r = wordAfter(piece, "r:"))
    control.Left = ref->Left + ref->Width + alignOffset(*r, 'w', control.Width);
  if (auto l = wordAfter(piece, "l:"))
    control.Left = ref->Left + alignOffset(*l, 'w', control.Width);
  if (auto t = wordAfter(piece, "t:"))
    control.Top = ref->Top + alignOffset(*t, 'h', control.Height);
  if (auto b = wordAfter(piece, "b:"))
    control.Top = ref->Top + ref->Height + alignOffset(*b, 'h', control.Height);
  return true;
}

// Runs the directives of one control; false ends the work on it.
void alignControl(ui::Control& control, ui::Component* form, const Device& d) {
  if (auto* label = dynamic_cast<ui::Label*>(&control)) {
    const std::string hint = ov_NormalizeHintProperty(label->Hint);
    fontSize(*label, hint, d);
    captionDots(*label, d);
    if (ov_PosHintProperty("center:", hint) > 0) {
      const std::string value = ov_GetHintProperty("center:", hint);
      // A label's "center:" is run once here on its whole normalized hint, with pParam2 rebuilt as
      // "center:"+value. A failure ends all work on the label.
      if (!DynamicAlignment_CENTER(form, label, value, "center:" + value)) return;
    }
  }
  if (auto* button = dynamic_cast<ui::BitBtn*>(&control)) captionHide(*button, d);

  // The normalized hint is stored back inside "[[...]]". Since ov_DynamicAlignment visits only
  // hints containing "[[", the control stays in later passes.
  const std::string inner = ov_NormalizeHintProperty(control.Hint);
  control.Hint = "[[" + inner + "]]";
  // A control a data state shows later (a not-found panel) is centred while
  // hidden, so that it appears in its place.
  const bool shownLater = !control.Visible && ov_PosHintProperty("state-visible:", inner) > 0;
  // Pieces between '|' run in order. A piece sees the Visible value that an earlier piece's
  // "hide:" set.
  std::string_view rest = inner;
  while (true) {
    const size_t bar = rest.find('|');
    const std::string piece = base::trim(rest.substr(0, bar)) + " ";
    // "hide:" can show as well as hide: the control is visible unless the word names this device.
    if (findKey(piece, "hide:") != kNpos)
      control.Visible = !namesThisDevice(base::trim(ov_GetHintProperty("hide:", piece)), d);
    // Hidden or disabled controls get no placing or sizing.
    if (control.Visible && control.Enabled) {
      if (contains(piece, "pos-")) positions(control, piece);
      if (findKey(piece, "scale:") != kNpos && !scale(control, piece, form, d)) return;
      // sizes and textAlignment read the whole hint rather than the piece, so they give the same
      // result for every piece.
      sizes(control, control.Hint, d);
      textAlignment(control, control.Hint, d);
      if (findKey(piece, "align:") != kNpos && !alignTo(control, piece, form)) return;
      if (findKey(piece, "center:") != kNpos &&
          !DynamicAlignment_CENTER(form, &control, ov_GetHintProperty("center:", piece), piece))
        return;
    } else if (shownLater && control.Enabled && findKey(piece, "center:") != kNpos &&
               !DynamicAlignment_CENTER(form, &control, ov_GetHintProperty("center:", piece),
                                        piece)) {
      // A failed centring of a hidden control that a data state shows later also ends the work on
      // it.
      return;
    }
    if (bar == kNpos) break;
    rest = rest.substr(bar + 1);
  }
}

// The size a control is shown at: one aligned to fill its parent (a grid
// filling its block, say) takes the parent's width or height in the
// browser, whatever its own design size still says.
int shownWidth(const ui::Control& c) {
  // alClient, alTop and alBottom stretch across the parent, so the parent's width counts. Without
  // a parent, the control's own width is used.
  const ui::TAlign a = c.Align;
  const bool fills =
      a == ui::TAlign::alClient || a == ui::TAlign::alTop || a == ui::TAlign::alBottom;
  return fills && c.Parent() ? c.Parent()->Width.get() : c.Width.get();
}
int shownHeight(const ui::Control& c) {
  // alClient, alLeft and alRight stretch down the parent, so the parent's height counts.
  const ui::TAlign a = c.Align;
  const bool fills =
      a == ui::TAlign::alClient || a == ui::TAlign::alLeft || a == ui::TAlign::alRight;
  return fills && c.Parent() ? c.Parent()->Height.get() : c.Height.get();
}

}  // namespace

void ov_CenterObj(ui::Control* pObj, const ui::Control* pObjParent, bool pV, bool pH, int pV_OffSet,
                  int pH_OffSet) {
  if (!pObj) return;
  // Without a parent the area is the screen from device(). A null module makes it 0, which puts
  // the control at 0.
  const Device d = device();
  const int areaWidth = (pObjParent ? shownWidth(*pObjParent) : d.screenWidth) + pH_OffSet;
  const int areaHeight = (pObjParent ? shownHeight(*pObjParent) : d.screenHeight) + pV_OffSet;
  // The offset is added before halving. With an area width of 800, an offset of -100 and a control
  // width of 200, Left is 250. Negative results clamp to 0, so a control larger than its area sits
  // at the edge.
  if (pH) pObj->Left = std::max(0, areaWidth / 2 - pObj->Width / 2);
  if (pV) pObj->Top = std::max(0, areaHeight / 2 - pObj->Height / 2);
}

bool DynamicAlignment_CENTER(ui::Component* pFrame, ui::Control* pObj, std::string_view pParam1,
                             std::string_view pParam2) {
  // A null object or an empty value is not an error, and true lets the remaining directives run.
  if (!pObj || base::trim(pParam1).empty()) return true;
  const std::string value = base::trim(pParam1);
  const std::string word = value.substr(0, value.find(' '));
  ui::Control* ref = nullptr;
  if (word == "parent") {
    // "parent" falls back to the owner when there is no parent. An owner that is not a control
    // leaves ref null.
    ref = pObj->Parent() ? pObj->Parent() : dynamic_cast<ui::Control*>(pObj->Owner());
  } else {
    ref = dynamic_cast<ui::Control*>(ov_FindControl(word, pFrame));
  }
  // The mode is pParam2 without "center:<word>", trimmed: "center:parent xy" gives "xy".
  const std::string mode = base::trim(core::replaceAll(pParam2, "center:" + word, ""));
  const Device d = device();
  auto byMode = [&](std::string_view m) {
    if (m == "x" || m == "y" || m == "xy")
      ov_CenterObj(pObj, ref, contains(m, "y"), contains(m, "x"), 0, 0);
  };
  // Plain modes centre even with a null ref, which ov_CenterObj takes as the screen.
  if (mode == "x" || mode == "y" || mode == "xy") {
    byMode(mode);
    return true;
  }
  if (mode == "x-mobile-y" || mode == "y-mobile-x") {
    // "x-mobile-y" centres horizontally on desktop and vertically on mobile; "y-mobile-x" does the
    // reverse.
    const bool horizontal = (mode == "x-mobile-y") != d.mobile;
    ov_CenterObj(pObj, ref, !horizontal, horizontal, 0, 0);
    return true;
  }
  if (!ref) {
    notFound("CENTER", word);
    return false;
  }
  const auto x = wordAfter(mode, "x:");
  const auto y = wordAfter(mode, "y:");
  // A mode with neither "x:" nor "y:" goes to byMode, which acts only on "x", "y" and "xy", so any
  // other mode moves nothing.
  if (!x && !y) {
    byMode(mode);
    return true;
  }
  auto offset = [](const std::string& w, int whole) {
    return contains(w, "%") ? percentOf(w, whole) : toInt(w).value_or(0);
  };
  // Only the axes that carry an offset are centred. "x:20%" with a reference width of 500 adds 100
  // to the area width before halving.
  ov_CenterObj(pObj, ref, y.has_value(), x.has_value(), y ? offset(*y, ref->Height) : 0,
               x ? offset(*x, ref->Width) : 0);
  return true;
}

void ov_DynamicAlignment(ui::Component* pFrame) {
  if (!pFrame) return;
  const Device d = device();
  std::string current;
  try {
    // Controls are visited in ownership order. The device was read once above, so every control
    // sees the same flags.
    for (const auto& owned : pFrame->ownedComponents()) {
      auto* control = dynamic_cast<ui::Control*>(owned.get());
      if (!control) continue;
      const std::string& cls = control->ClassName();
      if (contains(cls, "TAction") || contains(cls, "THelp") || contains(cls, "TUniDBGrid"))
        continue;
      // Only controls whose hint holds "[[" take part.
      if (!contains(control->Hint, "[[")) continue;
      // current records the control being worked on, so the alert can name it.
      current = control->Name;
      alignControl(*control, pFrame, d);
    }
  } catch (const std::exception& e) {
    // The first exception ends the whole pass, and the controls after it stay as they were.
    if (core::tdm_ov* dm = layout::services())
      dm->ov_ShowSweetAlert("Error", "ov_DynamicAlignment error(" + current + "): " + e.what(),
                            "error", nullptr, "", "");
  }
}

}  // namespace toolkit
