/*
 * Places, centres, translates and answers the program's modal dialogs, with a fallback layout read
 * from control hints. The toolkit's routines live in one process-wide ModalFormServices, which is
 * replaced and copied under a mutex. Each show or ready event takes a copy and calls what it
 * holds, falling back to placeByHints, or to no translation, when a routine is empty. placeByHints
 * reads the "[[...]]" block of each visible control's hint, splits it at "|" and hands "center:"
 * pieces to centre and "align:" pieces to alignBeside. Esc, or a close without a modal result,
 * leaves "No" in the session module's varB_Yes and varB_No, and destruction clears its
 * varC_Form_Modal.
 */
#include "core/GenericModalForm.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "core/InputBoxForm.h"
#include "core/MainModule.h"
#include "core/MessageForm.h"
#include "platform/base/Text.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/SweetAlert.h"

namespace core {

namespace {

std::mutex servicesMutex;
// A function-local static is built on first use, so setModalFormServices works even from another
// file's static start-up code; reads and writes still go through servicesMutex.
ModalFormServices& installedServices() {
  static ModalFormServices services;
  return services;
}

constexpr int kEscapeKey = 27;

// The word after key in text (up to a blank), or "" when key is absent.
std::string_view wordAfter(std::string_view text, std::string_view key) {
  // Only the first occurrence of key counts, and the word ends at the first blank. In "x:10 y:4"
  // the word after "y:" is "4", while "x: 10" gives an empty word, so the number must follow the
  // colon directly.
  size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = text.substr(at + key.size());
  return rest.substr(0, rest.find(' '));
}

// A word that base::parseInt does not read counts as 0, so a bad offset places the control as if
// no offset were given.
int integerOf(std::string_view word) {
  auto value = base::parseInt(word);
  return value ? static_cast<int>(*value) : 0;
}

// The size a control is placed in: its parent's, seen through client-aligned
// containers, which take the size of their own parent.
const ui::Control* referenceArea(const ui::Control& control) {
  // Stops at the first ancestor that is not client-aligned, or at the top one. The result is null
  // when the control has no parent, and then centre leaves the control where it is.
  const ui::Control* area = control.Parent();
  while (area && area->Align == ui::TAlign::alClient && area->Parent()) area = area->Parent();
  return area;
}

const ui::Control* namedControl(const ui::Form& form, std::string_view name) {
  return dynamic_cast<const ui::Control*>(form.FindComponent(name));
}

void centre(const ui::Form& form, ui::Control& control, std::string_view value) {
  value = base::trimView(value);
  std::string_view ref = value.substr(0, value.find(' '));
  std::string_view mode =
      ref.size() < value.size() ? base::trimView(value.substr(ref.size())) : std::string_view{};
  // Any reference other than "parent" is a component name of the form; a missing name, or one that
  // is not a control, returns without moving anything.
  const ui::Control* area = ref == "parent" ? referenceArea(control) : namedControl(form, ref);
  if (!area) return;
  bool horizontal = false, vertical = false;
  int dx = 0, dy = 0;
  // A bare "x", "y" or "xy" centres with no offset; anything else needs "x:"/"y:" keys, so an
  // empty mode moves nothing.
  if (mode == "x" || mode == "y" || mode == "xy") {
    horizontal = mode.find('x') != std::string_view::npos;
    vertical = mode.find('y') != std::string_view::npos;
  } else {
    horizontal = mode.find("x:") != std::string_view::npos;
    vertical = mode.find("y:") != std::string_view::npos;
    dx = integerOf(wordAfter(mode, "x:"));
    dy = integerOf(wordAfter(mode, "y:"));
  }
  // The offset joins the area before halving: it moves the control by half.
  if (horizontal) control.Left = std::max(0, (area->Width + dx) / 2 - control.Width / 2);
  // Example: an area Height of 360, dy 20 and a control Height of 100 give 380/2 - 50 = 140. A
  // control larger than its area is clamped to 0 rather than placed off the top.
  if (vertical) control.Top = std::max(0, (area->Height + dy) / 2 - control.Height / 2);
}

// An "r:"/"l:" ("t:"/"b:") offset: a number, or the control's own width
// (height) when the word holds "w" ("h"), negated with "-w" ("-h"), plus
// the number after the letter.
int alignOffset(std::string_view word, char sizeLetter, int ownSize) {
  // Examples for a control Width of 80: "12" gives 12, "w10" gives 90 and "-w10" gives -70.
  size_t letter = word.find(sizeLetter);
  if (letter == std::string_view::npos) return integerOf(word);
  bool negative = letter > 0 && word[letter - 1] == '-';
  return (negative ? -ownSize : ownSize) + integerOf(word.substr(letter + 1));
}

void alignBeside(const ui::Form& form, ui::Control& control, std::string_view value) {
  value = base::trimView(value);
  std::string_view ref = value.substr(0, value.find(' '));
  // Unlike centre, "parent" here is the direct parent, not the walk through client-aligned
  // containers.
  const ui::Control* other = ref == "parent" ? control.Parent() : namedControl(form, ref);
  if (!other) return;
  std::string_view offsets = value.substr(ref.size());
  // Keys are searched with a leading blank, so each must follow the reference or another offset
  // after a space.
  auto has = [&](std::string_view key) { return offsets.find(key) != std::string_view::npos; };
  if (has(" r:"))
    control.Left =
        other->Left + other->Width + alignOffset(wordAfter(offsets, " r:"), 'w', control.Width);
  // When both "r:" and "l:" are given, "l:" wins because it is applied last; likewise "b:" wins
  // over "t:". Example: "btnOk r:8", with btnOk at Left 100 and Width 80, puts Left at 188.
  if (has(" l:"))
    control.Left = other->Left + alignOffset(wordAfter(offsets, " l:"), 'w', control.Width);
  if (has(" t:"))
    control.Top = other->Top + alignOffset(wordAfter(offsets, " t:"), 'h', control.Height);
  if (has(" b:"))
    control.Top =
        other->Top + other->Height + alignOffset(wordAfter(offsets, " b:"), 'h', control.Height);
}

}  // namespace

void setModalFormServices(ModalFormServices services) {
  std::lock_guard lock(servicesMutex);
  installedServices() = std::move(services);
}

// Returns a copy, so callers run the routines outside the lock and a later setModalFormServices
// does not change a routine already in use.
ModalFormServices modalFormServices() {
  std::lock_guard lock(servicesMutex);
  return installedServices();
}

void placeByHints(ui::Form& form) {
  // Controls are placed in ownership order, so one aligned beside a control owned later sees that
  // control's position from before its placement.
  for (const auto& owned : form.ownedComponents()) {
    auto* control = dynamic_cast<ui::Control*>(owned.get());
    if (!control || !control->Visible) continue;
    std::string_view hint = control->Hint;
    size_t open = hint.find("[[");
    if (open == std::string_view::npos) continue;
    // Only the first "[[" block of a hint is read; a block without "]]" runs to the end of the
    // hint.
    size_t close = hint.find("]]", open + 2);
    std::string_view inner = hint.substr(
        open + 2, close == std::string_view::npos ? std::string_view::npos : close - open - 2);
    while (!inner.empty()) {
      size_t bar = inner.find('|');
      std::string_view piece = base::trimView(inner.substr(0, bar));
      // Pieces are trimmed and unknown ones are ignored, so "[[center:parent xy | foo]]" only
      // centres.
      inner = bar == std::string_view::npos ? std::string_view{} : inner.substr(bar + 1);
      if (piece.starts_with("center:"))
        centre(form, *control, piece.substr(7));
      else if (piece.starts_with("align:"))
        alignBeside(form, *control, piece.substr(6));
    }
  }
}

TfrmGenericModalForm::TfrmGenericModalForm(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmGenericModalForm::staticClassInfo() {
  using T = TfrmGenericModalForm;
  // The handler names are the event names the form definition binds. The info is built once with
  // Form's class info as its parent, and derived dialogs chain to it.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmGenericModalForm", &ui::Form::staticClassInfo())
          .definition("core/GenericModalForm.form")
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormClose", &T::UniFormClose)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .build();
  return info;
}

Tmm* TfrmGenericModalForm::sessionModule() const {
  ui::Session* s = session();
  return s ? dynamic_cast<Tmm*>(s->mainModule()) : nullptr;
}

ui::SweetAlert* TfrmGenericModalForm::ovSweetAlert() const {
  return dynamic_cast<ui::SweetAlert*>(FindComponent("ovSweetAlert"));
}

void TfrmGenericModalForm::UniFormBeforeShow(ui::Component*) {
  // The toolkit layout replaces the hint placement; the two never both run.
  if (ModalFormServices services = modalFormServices(); services.renderLayout)
    services.renderLayout(*this);
  else
    placeByHints(*this);
}

void TfrmGenericModalForm::UniFormShow(ui::Component*) {
  // Only the vertical position is set, and only when the session reports a screen height above
  // zero.
  if (ui::Session* s = session(); s && s->screenHeight() > 0)
    Top = s->screenHeight() / 2 - Height / 2;
  AddCls("drop_in");
}

void TfrmGenericModalForm::UniFormReady(ui::Component*) {
  Tmm* m = sessionModule();
  // Translation needs both a toolkit translate routine and a session module to supply
  // CONFIG_LANGUAGE.
  if (ModalFormServices services = modalFormServices(); services.translate && m)
    services.translate(*this, m->CONFIG_LANGUAGE);
}

void TfrmGenericModalForm::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key != kEscapeKey) return;
  if (Tmm* m = sessionModule()) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
  // mrNone keeps this close from reading as a button's answer.
  ModalResult = ui::mrNone;
  Close();
}

void TfrmGenericModalForm::UniFormClose(ui::Component*, ui::EventArgs&) {
  // Buttons close with their modal result; a close without one is Esc (or
  // the window's own close).
  if (ModalResult != ui::mrNone) return;
  if (Tmm* m = sessionModule()) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
}

void TfrmGenericModalForm::UniFormDestroy(ui::Component*) {
  // Clears the module's modal-form pointer when this dialog goes, so the pointer does not outlive
  // the form.
  if (Tmm* m = sessionModule()) m->varC_Form_Modal = nullptr;
}

void registerDialogFormClasses() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls register only once.
  std::call_once(once, [] {
    ui::RegisterClass(TfrmGenericModalForm::staticClassInfo());
    ui::RegisterClass(TfrmMessage::staticClassInfo());
    ui::RegisterClass(TfrmInputBox::staticClassInfo());
    // The toast library of ov_ShowToaster.
    ui::registerLibrary(ui::LibraryKind::StyleSheet, "js/ov-toasty.css");
    ui::registerLibrary(ui::LibraryKind::Script, "js/ov-toasty.js");
  });
}

}  // namespace core
