// The basic controls: containers, label, edits, buttons, check box, lists,
// image and the HTML and URL frames. Each answers to the class name the
// program tests ("TUniLabel", ...), describes itself to the browser and takes
// from the browser only the values a user can change in it.
#pragma once

#include "platform/ui/Component.h"

namespace ui {

#define OV_CONTROL_CLASS(Type)                                          \
 public:                                                                \
  explicit Type(Component* owner);                                      \
  static const ClassInfo& staticClassInfo();                            \
  const ClassInfo& classInfo() const override { \
    return staticClassInfo();                   \
  }

class Panel : public Control {
  OV_CONTROL_CLASS(Panel)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Panel"; }
  void describe(PropWriter& out) const override;
  TextProp Caption;
  Prop<bool> ShowCaption{false};
  TextProp BorderStyle{"ubsDefault"};
};

class ContainerPanel : public Panel {
  OV_CONTROL_CLASS(ContainerPanel)
  std::string_view browserClass() const override { return "ContainerPanel"; }
};

class SimplePanel : public Panel {
  OV_CONTROL_CLASS(SimplePanel)
  std::string_view browserClass() const override { return "SimplePanel"; }
};

class ScrollBox : public Control {
  OV_CONTROL_CLASS(ScrollBox)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "ScrollBox"; }
};

class Label : public Control {
  OV_CONTROL_CLASS(Label)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Label"; }
  void describe(PropWriter& out) const override;
  TextProp Caption;
  Prop<bool> TextConversionHTML{false};  // the caption is HTML
  TextProp Alignment{"taLeftJustify"};
  Prop<bool> AutoSize{true};
  Prop<bool> WordWrap{false};
};

class Edit : public Control {
  OV_CONTROL_CLASS(Edit)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Edit"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  TextProp Text;
  TextProp PasswordChar;
  TextProp EmptyText;
  TextProp CharCase{"ecNormal"};
  Prop<bool> ReadOnly{false};
  Prop<int> MaxLength{0};
  TextProp FieldLabel;
  TextProp FieldLabelAlign{"laLeft"};
  Prop<int> FieldLabelWidth{100};
  TextProp InputType{"text"};
  // The edit's own input mask ("99/99/9999"): the browser shapes typing by
  // it, and a text from the browser keeps only what the mask accepts.
  TextProp InputMask;
};

class Memo : public Control {
  OV_CONTROL_CLASS(Memo)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Memo"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  TextProp Text;  // lines joined with "\r\n"
  Prop<bool> ReadOnly{false};
  TextProp EmptyText;
  TextProp FieldLabel;
  TextProp FieldLabelAlign{"laLeft"};
  Prop<int> FieldLabelWidth{100};
};

class Button : public Control {
  OV_CONTROL_CLASS(Button)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Button"; }
  void describe(PropWriter& out) const override;
  TextProp Caption;
  Prop<bool> TextConversionHTML{false};  // the caption is HTML (declared in the definition)
  TextProp IconCls;
  Prop<int> ModalResult{0};  // closes its form with this result when clicked
  bool wantsBrowserEvent(std::string_view slot) const override;
  // Runs the click as if the user had clicked.
  void Click();
};

class BitBtn : public Button {
  OV_CONTROL_CLASS(BitBtn)
  std::string_view browserClass() const override { return "BitBtn"; }
};

// A flat tool button, drawn and clicked like a button.
class SpeedButton : public Button {
  OV_CONTROL_CLASS(SpeedButton)
  std::string_view browserClass() const override { return "SpeedButton"; }
};

class CheckBox : public Control {
  OV_CONTROL_CLASS(CheckBox)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "CheckBox"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  TextProp Caption;
  Prop<bool> Checked{false};
  Prop<bool> ReadOnly{false};
};

class ComboBox : public Control {
  OV_CONTROL_CLASS(ComboBox)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "ComboBox"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  ListProp Items;
  // Set in a form definition: the items are HTML (a flag icon and a code,
  // say) and the drop-down list draws them so. The combo's text is always
  // shown as text.
  Prop<bool> HtmlItems{false};
  Prop<int> ItemIndex{-1};
  TextProp Text;
  TextProp Style{"csDropDownList"};
  TextProp EmptyText;
  TextProp FieldLabel;
  TextProp FieldLabelAlign{"laLeft"};
  Prop<int> FieldLabelWidth{100};
};

class ListBox : public Control {
  OV_CONTROL_CLASS(ListBox)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "ListBox"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  ListProp Items;
  Prop<int> ItemIndex{-1};
};

class Image : public Control {
  OV_CONTROL_CLASS(Image)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "Image"; }
  void describe(PropWriter& out) const override;
  TextProp Url;  // what the browser loads
  Prop<bool> Stretch{false};
  Prop<bool> Proportional{false};
  Prop<bool> Center{false};
  // Shows a picture file of the files folder, or picture bytes (served
  // from a per-session address). The picture already shown is not served
  // again: its address stays.
  void LoadFromFile(const std::string& path);
  void LoadFromBytes(std::string bytes, std::string mimeType);

 private:
  std::uint64_t pictureFingerprint_ = 0;
  std::string publishedUrl_;
};

class HTMLFrame : public Control {
  OV_CONTROL_CLASS(HTMLFrame)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "HTMLFrame"; }
  void describe(PropWriter& out) const override;
  TextProp HTML;  // scripts in it run, styles apply
};

class URLFrame : public Control {
  OV_CONTROL_CLASS(URLFrame)
  bool changesTracked() const override { return true; }
  std::string_view browserClass() const override { return "URLFrame"; }
  void describe(PropWriter& out) const override;
  TextProp URL;
  TextProp HTML;
};

#undef OV_CONTROL_CLASS

// Registers the platform's classes; called once at start, before the
// application's classes.
void registerPlatformClasses();

}  // namespace ui
