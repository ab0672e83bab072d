/*
 * Gives the basic controls their reflection data and their browser state. Each class's
 * staticClassInfo builds a ClassInfo once, under its registered class name and chained to its
 * parent class's info. It lists the properties that can be set by name, some under more than one
 * name and some through getter and setter lambdas. describe writes a control's current state,
 * calling the parent's describe first; acceptBrowserValue takes a value sent back from the browser
 * for one property and refuses all others. registerPlatformClasses registers these classes and the
 * browser scripts, then the other control families.
 */
#include "platform/ui/Controls.h"

#include <fstream>
#include <sstream>

#include "platform/base/InputMask.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MoreControls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/ServiceControls.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

#include <mutex>

namespace ui {

namespace {
// Integers of at most int range from a property value.
template <class Int>
bool setInt(Int& target, const PropValue& v) {
  // The value is read as a long long first. If it does not convert, target is left as it was and
  // false is returned.
  long long n;
  if (!propToInt(v, n)) return false;
  target = static_cast<int>(n);
  return true;
}
}  // namespace

// ---- containers ----

Panel::Panel(Component* owner) : Control(owner) {}
const ClassInfo& Panel::staticClassInfo() {
  // A function-local static, built once on the first call and chained to Control's info as its
  // parent.
  static const ClassInfo info = ClassBuilder<Panel>("TUniPanel", &Control::staticClassInfo())
                                    .prop("Caption", &Panel::Caption)
                                    .prop("ShowCaption", &Panel::ShowCaption)
                                    .prop("BorderStyle", &Panel::BorderStyle)
                                    .build();
  return info;
}
void Panel::describe(PropWriter& out) const {
  // The parent's state goes out first, then this class's own keys, which are the lower-case forms
  // of its property names.
  Control::describe(out);
  out.add("caption", Caption);
  out.add("showCaption", ShowCaption);
  out.add("borderStyle", BorderStyle);
}

// Has the same properties as Panel; only the default border differs, and it is set after Panel's
// constructor has run.
ContainerPanel::ContainerPanel(Component* owner) : Panel(owner) { BorderStyle = "ubsNone"; }
const ClassInfo& ContainerPanel::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<ContainerPanel>("TUniContainerPanel", &Panel::staticClassInfo()).build();
  return info;
}

// Like ContainerPanel, this is a Panel with no border by default and no properties of its own.
SimplePanel::SimplePanel(Component* owner) : Panel(owner) { BorderStyle = "ubsNone"; }
const ClassInfo& SimplePanel::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<SimplePanel>("TUniSimplePanel", &Panel::staticClassInfo()).build();
  return info;
}

// Derives straight from Control rather than Panel, so it has no caption or border properties.
ScrollBox::ScrollBox(Component* owner) : Control(owner) {}
const ClassInfo& ScrollBox::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<ScrollBox>("TUniScrollBox", &Control::staticClassInfo()).build();
  return info;
}

// ---- label ----

namespace {
// "TextConversion": txtHTML declares a caption HTML; anything else is text.
template <class C>
auto textConversionGetter() {
  // Reports the flag back as one of the two names, so reading the value and writing it again
  // round-trips.
  return [](const C& c) -> PropValue {
    return std::string(c.TextConversionHTML ? "txtHTML" : "txtNone");
  };
}
template <class C>
auto textConversionSetter() {
  // A value that is not a string is refused. The name is matched case-insensitively, so "TXTHTML"
  // also sets the flag.
  return [](C& c, const PropValue& v) {
    std::string s;
    if (!propToString(v, s)) return false;
    c.TextConversionHTML = base::iequals(s, "txtHTML");
    return true;
  };
}
}  // namespace

// Only the height gets a default here.
Label::Label(Component* owner) : Control(owner) { Height = 13; }
const ClassInfo& Label::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Label>("TUniLabel", &Control::staticClassInfo())
          .prop("Caption", &Label::Caption)
          .prop("Alignment", &Label::Alignment)
          .prop("AutoSize", &Label::AutoSize)
          .prop("WordWrap", &Label::WordWrap)
          .prop("TextConversion", textConversionGetter<Label>(), textConversionSetter<Label>())
          .build();
  return info;
}
void Label::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("caption", Caption);
  // The flag goes out under "html", so the browser knows whether the caption is markup.
  out.add("html", TextConversionHTML);
  out.add("alignment", Alignment);
  out.add("autoSize", AutoSize);
  out.add("wordWrap", WordWrap);
}

// ---- edits ----

Edit::Edit(Component* owner) : Control(owner) {
  Width = 121;
  Height = 22;
  TabStop = true;
}
const ClassInfo& Edit::staticClassInfo() {
  // InputMask and InputMask.Mask write the same field, so either name sets the mask.
  static const ClassInfo info = ClassBuilder<Edit>("TUniEdit", &Control::staticClassInfo())
                                    .prop("Text", &Edit::Text)
                                    .prop("PasswordChar", &Edit::PasswordChar)
                                    .prop("EmptyText", &Edit::EmptyText)
                                    .prop("CharCase", &Edit::CharCase)
                                    .prop("ReadOnly", &Edit::ReadOnly)
                                    .prop("MaxLength", &Edit::MaxLength)
                                    .prop("FieldLabel", &Edit::FieldLabel)
                                    .prop("FieldLabelAlign", &Edit::FieldLabelAlign)
                                    .prop("FieldLabelWidth", &Edit::FieldLabelWidth)
                                    .prop("InputType", &Edit::InputType)
                                    .prop("InputMask", &Edit::InputMask)
                                    .prop("InputMask.Mask", &Edit::InputMask)
                                    .build();
  return info;
}
void Edit::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("text", Text);
  out.add("passwordChar", PasswordChar);
  out.add("emptyText", EmptyText);
  out.add("charCase", CharCase);
  out.add("readOnly", ReadOnly);
  out.add("maxLength", MaxLength);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
  out.add("inputType", InputType);
  out.add("inputMask", InputMask);
}
bool Edit::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  // Only the text can come from the browser, and never into a read-only edit; any other property
  // sent is refused.
  if (prop != "text" || ReadOnly) return false;
  if (!propToString(value, Text)) return false;
  // The mask is applied after the raw string is stored, so the Text kept is the masked form of
  // what the browser sent.
  if (!InputMask.empty()) Text = base::applyInputMask(InputMask, Text);
  return true;
}

Memo::Memo(Component* owner) : Control(owner) {
  Width = 185;
  Height = 89;
  TabStop = true;
}
const ClassInfo& Memo::staticClassInfo() {
  // Text and Lines.Strings both write the one Text field.
  static const ClassInfo info = ClassBuilder<Memo>("TUniMemo", &Control::staticClassInfo())
                                    .prop("Text", &Memo::Text)
                                    .prop("Lines.Strings", &Memo::Text)
                                    .prop("ReadOnly", &Memo::ReadOnly)
                                    .prop("EmptyText", &Memo::EmptyText)
                                    .prop("FieldLabel", &Memo::FieldLabel)
                                    .prop("FieldLabelAlign", &Memo::FieldLabelAlign)
                                    .prop("FieldLabelWidth", &Memo::FieldLabelWidth)
                                    .build();
  return info;
}
void Memo::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("text", Text);
  out.add("readOnly", ReadOnly);
  out.add("emptyText", EmptyText);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
}
bool Memo::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  if (prop != "text" || ReadOnly) return false;
  // The result of the string conversion is the answer; a memo applies no mask.
  return propToString(value, Text);
}

// ---- buttons ----

Button::Button(Component* owner) : Control(owner) {
  Width = 75;
  Height = 25;
  TabStop = true;
}
const ClassInfo& Button::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Button>("TUniButton", &Control::staticClassInfo())
          .prop("Caption", &Button::Caption)
          .prop("IconCls", &Button::IconCls)
          .prop("TextConversion", textConversionGetter<Button>(), textConversionSetter<Button>())
                                    .prop(
                                        "ModalResult",
                                        [](const Button& b) -> PropValue {
                                          // Read back as a plain number, not as a name.
                                          return static_cast<long long>(b.ModalResult);
                                        },
                                        [](Button& b, const PropValue& v) {
                                          std::string s;
                                          if (propToString(v, s)) {
                                            // Names match case-insensitively, so "MRCANCEL" gives
                                            // 2. The comma expression stores the number and then
                                            // yields true.
                                            static const std::pair<const char*, int> names[] = {
                                                {"mrNone", 0}, {"mrOk", 1},  {"mrCancel", 2},
                                                {"mrAbort", 3}, {"mrRetry", 4}, {"mrIgnore", 5},
                                                {"mrYes", 6},  {"mrNo", 7},  {"mrClose", 8}};
                                            for (auto [n, r] : names)
                                              if (base::iequals(s, n)) return b.ModalResult = r, true;
                                          }
                                          // Any other string, and any value that is not a string,
                                          // goes to setInt; a failure there leaves ModalResult
                                          // unchanged.
                                          return setInt(b.ModalResult, v);
                                        })
                                    .build();
  return info;
}
void Button::describe(PropWriter& out) const {
  // ModalResult is not sent to the browser; it acts only in Click, on the server.
  Control::describe(out);
  out.add("caption", Caption);
  out.add("html", TextConversionHTML);
  out.add("iconCls", IconCls);
}
bool Button::wantsBrowserEvent(std::string_view slot) const {
  // A button with a modal result closes its form: its click must reach us.
  return Control::wantsBrowserEvent(slot) || (ModalResult != 0 && slot == "OnClick");
}
void Button::Click() {
  // The event is named "click" whether the click came from the browser or from code.
  EventArgs args;
  args.browserEvent = "click";
  // The handler runs before the form gets its modal result, so it still sees the form open. With
  // no handler, the modal result is still set.
  if (const EventHandler* h = findEvent("OnClick")) (*h)(*this, args);
  // Only a parent form that is a Form receives the result.
  if (ModalResult != 0)
    if (auto* form = dynamic_cast<Form*>(ParentForm())) form->setModalResult(ModalResult);
}

// Adds nothing to Button beyond its class name.
BitBtn::BitBtn(Component* owner) : Button(owner) {}
const ClassInfo& BitBtn::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<BitBtn>("TUniBitBtn", &Button::staticClassInfo()).build();
  return info;
}

// A Button with a smaller default size.
SpeedButton::SpeedButton(Component* owner) : Button(owner) { Width = 23; Height = 22; }
const ClassInfo& SpeedButton::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<SpeedButton>("TUniSpeedButton", &Button::staticClassInfo()).build();
  return info;
}

// ---- check box and lists ----

CheckBox::CheckBox(Component* owner) : Control(owner) {
  Width = 97;
  Height = 17;
  TabStop = true;
}
const ClassInfo& CheckBox::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<CheckBox>("TUniCheckBox", &Control::staticClassInfo())
                                    .prop("Caption", &CheckBox::Caption)
                                    .prop("Checked", &CheckBox::Checked)
                                    .prop("ReadOnly", &CheckBox::ReadOnly)
                                    .build();
  return info;
}
void CheckBox::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("caption", Caption);
  out.add("checked", Checked);
  out.add("readOnly", ReadOnly);
}
bool CheckBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  // Only the checked state is accepted, and not for a read-only box.
  if (prop != "checked" || ReadOnly) return false;
  return propToBool(value, Checked);
}

ComboBox::ComboBox(Component* owner) : Control(owner) {
  Width = 145;
  Height = 22;
  TabStop = true;
}
const ClassInfo& ComboBox::staticClassInfo() {
  // Items and Items.Strings fill the same list.
  static const ClassInfo info = ClassBuilder<ComboBox>("TUniComboBox", &Control::staticClassInfo())
                                    .prop("Items.Strings", &ComboBox::Items)
                                    .prop("Items", &ComboBox::Items)
                                    .prop("HtmlItems", &ComboBox::HtmlItems)
                                    .prop("ItemIndex", &ComboBox::ItemIndex)
                                    .prop("Text", &ComboBox::Text)
                                    .prop("Style", &ComboBox::Style)
                                    .prop("EmptyText", &ComboBox::EmptyText)
                                    .prop("FieldLabel", &ComboBox::FieldLabel)
                                    .prop("FieldLabelAlign", &ComboBox::FieldLabelAlign)
                                    .prop("FieldLabelWidth", &ComboBox::FieldLabelWidth)
                                    .build();
  return info;
}
void ComboBox::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("items", Items);
  out.add("htmlItems", HtmlItems);
  out.add("itemIndex", ItemIndex);
  out.add("text", Text);
  out.add("style", Style);
  out.add("emptyText", EmptyText);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
}
bool ComboBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  // The index must lie in -1..Items.size()-1. With two items, 1 sets Text to the second item and 2
  // is refused. -1 clears the selection but leaves Text as it was.
  if (prop == "itemIndex") {
    long long n;
    if (!propToInt(value, n) || n < -1 || n >= static_cast<long long>(Items.size())) return false;
    ItemIndex = static_cast<int>(n);
    if (ItemIndex >= 0) Text = Items[static_cast<size_t>(ItemIndex)];
    return true;
  }
  // Free text is accepted only in the csDropDown style; in any other style the browser changes the
  // text only by choosing an item.
  if (prop == "text" && Style == "csDropDown") return propToString(value, Text);
  return false;
}

ListBox::ListBox(Component* owner) : Control(owner) {
  Width = 121;
  Height = 97;
  TabStop = true;
}
const ClassInfo& ListBox::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<ListBox>("TUniListBox", &Control::staticClassInfo())
                                    .prop("Items.Strings", &ListBox::Items)
                                    .prop("Items", &ListBox::Items)
                                    .prop("ItemIndex", &ListBox::ItemIndex)
                                    .build();
  return info;
}
void ListBox::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("items", Items);
  out.add("itemIndex", ItemIndex);
}
bool ListBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  // Uses the same range check as ComboBox, but a list box keeps no text, so only the index
  // changes.
  long long n;
  if (prop != "itemIndex" || !propToInt(value, n) || n < -1 ||
      n >= static_cast<long long>(Items.size()))
    return false;
  ItemIndex = static_cast<int>(n);
  return true;
}

// ---- image ----

Image::Image(Component* owner) : Control(owner) { Width = 105; Height = 105; }
const ClassInfo& Image::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Image>("TUniImage", &Control::staticClassInfo())
                                    .prop("Url", &Image::Url)
                                    .prop("Stretch", &Image::Stretch)
                                    .prop("Proportional", &Image::Proportional)
                                    .prop("Center", &Image::Center)
                                    .build();
  return info;
}
void Image::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("url", Url);
  out.add("stretch", Stretch);
  out.add("proportional", Proportional);
  out.add("center", Center);
}
// The whole file is read as bytes; a file that cannot be opened throws runtime_error.
void Image::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open picture " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The type comes only from the lower-cased extension. "Logo.PNG" gives image/png, and ".jpg" and
  // ".jpeg" both give image/jpeg. Any other extension falls back to application/octet-stream.
  std::string lower = base::asciiLower(path);
  std::string type = lower.ends_with(".png")                              ? "image/png"
                     : (lower.ends_with(".jpg") || lower.ends_with(".jpeg")) ? "image/jpeg"
                     : lower.ends_with(".gif")                            ? "image/gif"
                     : lower.ends_with(".svg")                            ? "image/svg+xml"
                                                                          : "application/octet-stream";
  LoadFromBytes(bytes.str(), type);
}
void Image::LoadFromBytes(std::string bytes, std::string mimeType) {
  // Publishing needs the session; without one, logic_error is thrown before anything changes.
  Session* s = session();
  if (!s) throw std::logic_error("an image needs a session to serve its picture");
  // A single fingerprint covers both the bytes and the type, so the same bytes under another type
  // count as a new picture.
  const std::uint64_t print = PropWriter::mix(PropWriter::fingerprintOf(bytes),
                                              PropWriter::fingerprintOf(mimeType));
  // Publishing is skipped when bytes and type are unchanged and Url still holds the address last
  // published. If Url was changed or emptied in the meantime, the same picture is published again.
  if (!Url.empty() && Url == publishedUrl_ && print == pictureFingerprint_) return;
  pictureFingerprint_ = print;
  // The session's answer becomes the new Url, and publishedUrl_ keeps it for the check above.
  Url = s->publish(std::move(bytes), std::move(mimeType));
  publishedUrl_ = Url;
}

// ---- frames ----

HTMLFrame::HTMLFrame(Component* owner) : Control(owner) { Width = 320; Height = 240; }
const ClassInfo& HTMLFrame::staticClassInfo() {
  // HTML.Strings and HTML both fill the one HTML field.
  static const ClassInfo info = ClassBuilder<HTMLFrame>("TUniHTMLFrame", &Control::staticClassInfo())
                                    .prop("HTML.Strings", &HTMLFrame::HTML)
                                    .prop("HTML", &HTMLFrame::HTML)
                                    .build();
  return info;
}
void HTMLFrame::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("html", HTML);
}

URLFrame::URLFrame(Component* owner) : Control(owner) { Width = 320; Height = 240; }
const ClassInfo& URLFrame::staticClassInfo() {
  // The URL and the HTML text are separate fields, and both are sent to the browser.
  static const ClassInfo info = ClassBuilder<URLFrame>("TUniURLFrame", &Control::staticClassInfo())
                                    .prop("URL", &URLFrame::URL)
                                    .prop("HTML.Strings", &URLFrame::HTML)
                                    .build();
  return info;
}
void URLFrame::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("url", URL);
  out.add("html", HTML);
}

void registerPlatformClasses() {
  // Registers forms and modules first, then every control defined here. These registrations run on
  // every call, without the once-only guard used for the libraries below.
  for (const ClassInfo* info :
       {&Form::staticClassInfo(), &LoginForm::staticClassInfo(), &Frame::staticClassInfo(), &DataModule::staticClassInfo(),
        &MainModule::staticClassInfo(), &Panel::staticClassInfo(), &ContainerPanel::staticClassInfo(),
        &SimplePanel::staticClassInfo(), &ScrollBox::staticClassInfo(), &Label::staticClassInfo(),
        &Edit::staticClassInfo(), &Memo::staticClassInfo(), &Button::staticClassInfo(),
        &BitBtn::staticClassInfo(), &SpeedButton::staticClassInfo(), &CheckBox::staticClassInfo(), &ComboBox::staticClassInfo(),
        &ListBox::staticClassInfo(), &Image::staticClassInfo(), &HTMLFrame::staticClassInfo(),
        &URLFrame::staticClassInfo()})
    RegisterClass(*info);
  // The platform's own browser libraries: jQuery and its input masks.
  static std::once_flag libraries;
  // call_once registers the two scripts a single time, even across repeated calls from several
  // threads. jQuery is registered before its mask plugin, which builds on it.
  std::call_once(libraries, [] {
    registerLibrary(LibraryKind::Script, "vendor/jquery/jquery.min.js");
    registerLibrary(LibraryKind::Script, "vendor/inputmask/jquery.inputmask.min.js");
  });
  // The remaining control families are registered after the basic classes, in this order.
  registerMoreControls();
  registerServiceControls();
  registerDataControls();
}

}  // namespace ui
