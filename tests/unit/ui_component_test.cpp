/*
 * Exercises the component model across its parts. These include the class registry searched by
 * whole name or by ending, properties written and read by name with conversion from text and
 * lists, ownership that frees owned components, and the separate parent tree with its tab order. A
 * last test covers the property writer that emits only what changed. Components are created with
 * ui::make under an owner and placed with setParent, and owner and parent are independent links.
 * Several tests therefore check what freeing one side leaves on the other. The registry tests rely
 * on one registration done once for the whole suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeMenu.h"

namespace {

using Strings = std::vector<std::string>;

// ---- the class registry ----

// Two classes whose names share an ending, registered in this order.
const ui::ClassInfo& cadCidadesClass() {
  // Function-local statics give each class a single ClassInfo, so its address identifies it in the
  // expected results.
  static const ui::ClassInfo info =
      ui::ClassBuilder<ui::Form>("TfrmRegCadCIDADES", &ui::Form::staticClassInfo()).build();
  return info;
}
const ui::ClassInfo& cidadesClass() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<ui::Form>("TfrmRegCIDADES", &ui::Form::staticClassInfo()).build();
  return info;
}

class UiClassRegistry : public ::testing::Test {
 protected:
  // Runs once per suite. cadCidadesClass is registered twice to show that a repeat keeps its first
  // place rather than moving behind cidadesClass.
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    ui::RegisterClass(cadCidadesClass());
    ui::RegisterClass(cidadesClass());
    ui::RegisterClass(cadCidadesClass());  // again: keeps its first place
  }
};

// FindAnyClass compares the end of each registered name, ignoring case, and returns the first
// match in registration order. "CIDADES" ends both test names, so the earlier TfrmRegCadCIDADES
// wins, while "RegCIDADES" ends only TfrmRegCIDADES. A wanted name longer than every registered
// name, or an empty one, finds nothing.
TEST_F(UiClassRegistry, FindAnyClassTakesTheFirstRegisteredNameWithThatEnding) {
  struct Case {
    const char* wanted;
    const ui::ClassInfo* expected;
  };
  const Case cases[] = {
      {"CIDADES", &cadCidadesClass()},  // both end so; the first registered wins
      {"cidades", &cadCidadesClass()},  // case ignored
      {"CadCIDADES", &cadCidadesClass()},
      {"RegCIDADES", &cidadesClass()},      // only the second ends so
      {"tfrmregcidades", &cidadesClass()},  // a whole name, case ignored
      {"TfrmRegCadCIDADES", &cadCidadesClass()},
      {"xTfrmRegCIDADES", nullptr},  // longer than any name
      {"CIDADE", nullptr},           // a beginning is not an ending
      {"XYZ", nullptr},
      {"", nullptr},
      {"Panel", &ui::Panel::staticClassInfo()},  // registered before TUniContainerPanel
      {"unilabel", &ui::Label::staticClassInfo()},
  };
  for (const auto& c : cases) {
    const ui::ClassInfo* found = ui::FindAnyClass(c.wanted);
    EXPECT_EQ(found, c.expected) << "'" << c.wanted << "' found "
                                 << (found ? found->name : std::string("nothing"));
  }
}

// FindClass needs the whole name, with case ignored. An ending such as CIDADES, or a name without
// its T prefix, finds nothing.
TEST_F(UiClassRegistry, FindClassWantsTheWholeName) {
  struct Case {
    const char* wanted;
    const ui::ClassInfo* expected;
  };
  const Case cases[] = {
      {"TfrmRegCIDADES", &cidadesClass()},
      {"TFRMREGCADCIDADES", &cadCidadesClass()},
      {"tunipanel", &ui::Panel::staticClassInfo()},
      {"CIDADES", nullptr},
      {"UniPanel", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::FindClass(c.wanted), c.expected) << c.wanted;
}

// InheritsFrom matches the object's own class name or any base's, case ignored, and needs whole
// names. A ContainerPanel is a TUniPanel, a TControl and a TComponent, but neither TUniSimplePanel
// nor the bare ending Panel.
TEST_F(UiClassRegistry, InheritsFromWalksTheBasesByName) {
  ui::ContainerPanel panel(nullptr);
  ui::Label label(nullptr);
  struct Case {
    const ui::Component* object;
    const char* className;
    bool expected;
  };
  const Case cases[] = {
      {&panel, "TUniContainerPanel", true},
      {&panel, "tunipanel", true},
      {&panel, "TControl", true},
      {&panel, "TComponent", true},
      {&panel, "TUniSimplePanel", false},
      {&panel, "Panel", false},
      {&label, "TUniLabel", true},
      {&label, "TUniPanel", false},
      {&label, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.object->InheritsFrom(c.className), c.expected)
        << c.object->ClassName() << " / " << c.className;
}

// ---- properties by name ----

class UiProperties : public ::testing::Test {
 protected:
  ui::Label label{nullptr};
  ui::Edit edit{nullptr};
  ui::ComboBox combo{nullptr};
};

// Rows run in order on the same three components, so a refused row expects the value left by the
// row before it. For example, after alSideways is refused, Align still reads alClient. Text
// converts where it can: "34" sets Top, and colour names read back as numbers. A list sets Anchors
// or Font.Style flags, but one unknown name in the list refuses the whole list and changes
// nothing.
TEST_F(UiProperties, SetAndReadBackByName) {
  struct Case {
    ui::Component* target;
    const char* prop;
    ui::PropValue value;
    bool accepted;
    ui::PropValue readBack;                  // after the set; the old value when refused
    // Left null where only the read-back is checked.
    std::function<bool()> member = nullptr;  // the typed member agrees
  };
  const Case cases[] = {
      {&label, "Caption", std::string("Cidades"), true, std::string("Cidades"),
       [&] { return label.Caption == "Cidades"; }},
      {&label, "Left", 12LL, true, 12LL, [&] { return label.Left == 12; }},
      {&label, "Top", std::string("34"), true, 34LL, [&] { return label.Top == 34; }},
      {&label, "Width", std::string("wide"), false, 100LL},
      {&label, "Visible", false, true, false, [&] { return !label.Visible; }},
      {&label, "Visible", Strings{"True"}, false, false},
      {&label, "Visible", 2.5, false, false},
      {&label, "Align", std::string("alClient"), true, std::string("alClient"),
       [&] { return label.Align == ui::TAlign::alClient; }},
      {&label, "Align", std::string("alSideways"), false, std::string("alClient")},
      {&label, "Anchors", Strings{"akLeft", "akBottom"}, true, Strings{"akLeft", "akBottom"},
       [&] {
         return label.Anchors == ui::TAnchors{true, false, false, true};
       }},
      {&label, "Anchors", Strings{"akRight", "akNowhere"}, false, Strings{"akLeft", "akBottom"}},
      {&label, "Color", std::string("clWhite"), true, 0xFFFFFFLL,
       [&] { return label.Color == 0xFFFFFF; }},
      {&label, "Color", 0x00FF00LL, true, 0x00FF00LL},
      {&label, "Color", std::string("clNoSuchColour"), false, 0x00FF00LL},
      {&label, "Font.Style", Strings{"fsBold", "fsUnderline"}, true,
       Strings{"fsBold", "fsUnderline"},
       [&] { return label.Font.Bold && label.Font.Underline && !label.Font.Italic; }},
      {&label, "Font.Style", Strings{"fsBold", "fsBlinking"}, false,
       Strings{"fsBold", "fsUnderline"}},
      {&label, "Font.Color", std::string("clRed"), true, 0x0000FFLL,
       [&] { return label.Font.Color == 0x0000FF; }},
      {&edit, "Text", std::string("abc"), true, std::string("abc"),
       [&] { return edit.Text == "abc"; }},
      {&combo, "Items.Strings", Strings{"one", "two", "three"}, true,
       Strings{"one", "two", "three"}, [&] { return combo.Items.size() == 3; }},
      {&combo, "ItemIndex", 1LL, true, 1LL, [&] { return combo.ItemIndex == 1; }},
  };
  for (const auto& c : cases) {
    // Names the row in every failure reported inside this iteration.
    SCOPED_TRACE(c.target->ClassName() + "." + c.prop);
    ASSERT_TRUE(c.target->hasProperty(c.prop));
    EXPECT_EQ(c.target->setProperty(c.prop, c.value), c.accepted);
    EXPECT_EQ(c.target->getProperty(c.prop), c.readBack);
    if (c.member) {
      EXPECT_TRUE(c.member());
    }
  }
}

// A name must belong to the component's own class: Text is Edit's, Caption is Label's, and Font
// has no name of its own, only its parts. Unknown names report false and read back as monostate
// instead of throwing.
TEST_F(UiProperties, UnknownPropertiesAreRefused) {
  struct Case {
    ui::Component* target;
    const char* prop;
  };
  const Case cases[] = {
      {&label, "NoSuchProperty"},
      {&label, "Text"},    // an Edit's property, not a Label's
      {&edit, "Caption"},  // a Label's property, not an Edit's
      {&label, "Font"},    // only its parts have names
      {&label, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target->ClassName() + "." + c.prop);
    EXPECT_FALSE(c.target->hasProperty(c.prop));
    EXPECT_FALSE(c.target->setProperty(c.prop, std::string("x")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(c.target->getProperty(c.prop)));
  }
}

// Property names, including dotted ones, and enumeration values both ignore case.
TEST_F(UiProperties, NamesIgnoreCase) {
  EXPECT_TRUE(label.setProperty("font.style", Strings{"FSITALIC"}));
  EXPECT_TRUE(label.Font.Italic);
  EXPECT_TRUE(label.setProperty("ALIGN", std::string("altop")));
  EXPECT_EQ(label.Align, ui::TAlign::alTop);
}

// ---- ownership and parents ----

// Records its name when it is freed.
class Tracked : public ui::Component {
 public:
  Tracked(ui::Component* owner, std::vector<std::string>* freed, std::string name)
      : ui::Component(owner), freed_(freed) {
    Name = std::move(name);
  }
  // Records during its own destructor, before the base frees what it owns, which is why each name
  // comes before its children's in the freed list.
  ~Tracked() override { freed_->push_back(Name); }

 private:
  // The fixture's vector outlives every Tracked that points at it.
  std::vector<std::string>* freed_;
};

class UiOwnership : public ::testing::Test {
 protected:
  // Given an owner, so the owner frees it; the tests never delete it themselves.
  Tracked* add(ui::Component* owner, const char* name) {
    return ui::make<Tracked>(owner, &freed, name);
  }
  std::vector<std::string> freed;
};

// Root's destructor records root first, then frees its components last made first: c, then b. b
// records itself before freeing b2 and then b1, and a goes last.
TEST_F(UiOwnership, OwnerFreesWhatItOwnsLastMadeFirst) {
  {
    Tracked root(nullptr, &freed, "root");
    add(&root, "a");
    Tracked* b = add(&root, "b");
    add(b, "b1");
    add(b, "b2");
    add(&root, "c");
    // Only direct children count; b1 and b2 belong to b.
    EXPECT_EQ(root.ComponentCount(), 3);
    EXPECT_EQ(b->Owner(), &root);
  }
  // Each records itself before what it owns goes.
  EXPECT_EQ(freed, (Strings{"root", "c", "b", "b2", "b1", "a"}));
}

// Searches only root's direct children, by whole name, case ignored, so labTitle under pnTop and
// the shortened btnSav both find nothing.
TEST_F(UiOwnership, FindComponentIgnoresCaseAndLooksOnlyAtWhatItOwns) {
  Tracked root(nullptr, &freed, "root");
  Tracked* save = add(&root, "btnSave");
  Tracked* panel = add(&root, "pnTop");
  add(panel, "labTitle");
  struct Case {
    const char* name;
    ui::Component* expected;
  };
  const Case cases[] = {
      {"btnSave", save},   {"BTNSAVE", save},
      {"pntop", panel},    {"labTitle", nullptr},  // owned by pnTop, not by root
      {"btnSav", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(root.FindComponent(c.name), c.expected) << c.name;
}

// Free destroys b and what it owns, and takes b out of root's list, so root does not free it
// again. The remaining order keeps a before c.
TEST_F(UiOwnership, FreeTakesTheComponentFromItsOwner) {
  Tracked root(nullptr, &freed, "root");
  add(&root, "a");
  Tracked* b = add(&root, "b");
  add(b, "b1");
  add(&root, "c");

  b->Free();

  EXPECT_EQ(freed, (Strings{"b", "b1"}));
  ASSERT_EQ(root.ComponentCount(), 2);
  EXPECT_EQ(root.Components(0)->Name, "a");
  EXPECT_EQ(root.Components(1)->Name, "c");
  EXPECT_EQ(root.FindComponent("b"), nullptr);
}

// All four controls are owned by the form, but label and edit are drawn in top. Controls lists
// children in the order they joined.
TEST_F(UiOwnership, ParentsAndChildren) {
  ui::Form form(nullptr);
  auto* top = ui::make<ui::Panel>(&form);
  auto* bottom = ui::make<ui::Panel>(&form);
  auto* label = ui::make<ui::Label>(&form);
  auto* edit = ui::make<ui::Edit>(&form);
  top->setParent(&form);
  bottom->setParent(&form);
  label->setParent(top);
  edit->setParent(top);
  EXPECT_EQ(form.Controls(), (std::vector<ui::Control*>{top, bottom}));
  EXPECT_EQ(top->Controls(), (std::vector<ui::Control*>{label, edit}));
  // ParentForm follows the parent links, so a control with no parent has no form.
  EXPECT_EQ(label->ParentForm(), &form);

  label->setParent(bottom);  // moves: the old parent forgets it
  EXPECT_EQ(top->Controls(), (std::vector<ui::Control*>{edit}));
  EXPECT_EQ(bottom->Controls(), (std::vector<ui::Control*>{label}));
  EXPECT_EQ(label->Parent(), bottom);

  edit->setParent(nullptr);
  EXPECT_TRUE(top->Controls().empty());
  EXPECT_EQ(edit->ParentForm(), nullptr);
  EXPECT_EQ(edit->Owner(), &form);  // the parent is not the owner
}

// setParent throws logic_error when the new parent is the control itself or anything inside it,
// and it leaves every link unchanged.
TEST_F(UiOwnership, AControlCannotStandInsideItself) {
  ui::Form form(nullptr);
  auto* outer = ui::make<ui::Panel>(&form);
  auto* inner = ui::make<ui::Panel>(&form);
  auto* label = ui::make<ui::Label>(&form);
  outer->setParent(&form);
  inner->setParent(outer);
  label->setParent(inner);

  for (ui::Control* descendant : std::vector<ui::Control*>{outer, inner, label})
    EXPECT_THROW(outer->setParent(descendant), std::logic_error);
  EXPECT_THROW(form.setParent(label), std::logic_error);
  // Nothing moved.
  EXPECT_EQ(outer->Parent(), &form);
  EXPECT_EQ(inner->Parent(), outer);
  EXPECT_EQ(form.Controls(), (std::vector<ui::Control*>{outer}));
  EXPECT_EQ(outer->Controls(), (std::vector<ui::Control*>{inner}));
}

// Freeing panel frees inPanel, which it owns. label is owned by the form, so it survives with its
// parent link cleared and can join a new parent.
TEST_F(UiOwnership, FreeingAParentLeavesChildrenOwnedElsewhereWithoutParent) {
  ui::Form form(nullptr);
  auto* panel = ui::make<ui::Panel>(&form);
  auto* label = ui::make<ui::Label>(&form);    // owned by the form, drawn in the panel
  auto* inPanel = ui::make<ui::Label>(panel);  // owned and drawn by the panel
  panel->setParent(&form);
  label->setParent(panel);
  inPanel->setParent(panel);
  label->Name = "labKept";

  panel->Free();

  // Only label remains among the form's components; panel took itself out when freed.
  ASSERT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.FindComponent("labKept"), label);
  EXPECT_EQ(label->Parent(), nullptr);
  EXPECT_TRUE(form.Controls().empty());
  label->setParent(&form);  // still usable
  EXPECT_EQ(form.Controls(), (std::vector<ui::Control*>{label}));
}

// label belongs to other but stands in panel. Freeing other must also remove it from panel's
// children, so panel keeps no pointer to it.
TEST_F(UiOwnership, AFreedChildLeavesItsParent) {
  ui::Form form(nullptr);
  auto* panel = ui::make<ui::Panel>(&form);
  auto* other = ui::make<ui::Panel>(&form);
  auto* label = ui::make<ui::Label>(other);  // owned by one panel, drawn in the other
  panel->setParent(&form);
  other->setParent(&form);
  label->setParent(panel);

  other->Free();

  EXPECT_TRUE(panel->Controls().empty());
  EXPECT_EQ(form.Controls(), (std::vector<ui::Control*>{panel}));
}

// Tab places follow joining order from 0 upward. A move puts the control at the given place and
// shifts the ones between. A place past the end stops at the last slot, and a negative place
// changes nothing. Leaving a parent closes the gap, and rejoining takes the last place.
TEST_F(UiOwnership, TabOrderFollowsJoiningUntilMovedAndAMoveShiftsTheOthers) {
  ui::Form form(nullptr);
  auto* panel = ui::make<ui::Panel>(&form);
  panel->setParent(&form);
  std::vector<ui::Edit*> edits;
  for (const char* name : {"a", "b", "c", "d"}) {
    edits.push_back(ui::make<ui::Edit>(&form));
    edits.back()->Name = name;
    edits.back()->setParent(panel);
  }
  // The panel's controls by tab order; their places are 0, 1, 2, ...
  const auto order = [&] {
    std::vector<ui::Control*> kids = panel->Controls();
    std::sort(kids.begin(), kids.end(), [](const ui::Control* x, const ui::Control* y) {
      return x->TabOrder() < y->TabOrder();
    });
    std::string out;
    for (size_t i = 0; i < kids.size(); ++i)
      out += kids[i]->TabOrder() == static_cast<int>(i) ? kids[i]->Name.str() : "?";
    return out;
  };
  EXPECT_EQ(order(), "abcd");
  struct Case {
    const char* what;
    std::function<void()> move;
    const char* expected;
  };
  // Each row applies to the order the previous rows left. From abcd, moving a to 99 stops at place
  // 3, and b, c and d move up, giving bcda.
  const Case cases[] = {
      {"to the front", [&] { edits[3]->SetTabOrder(0); }, "dabc"},
      {"back again", [&] { edits[3]->SetTabOrder(3); }, "abcd"},
      {"past the end stops at the end", [&] { edits[0]->SetTabOrder(99); }, "bcda"},
      {"by name, as a definition does",
       [&] { edits[0]->setProperty("TabOrder", static_cast<long long>(1)); }, "bacd"},
      {"below 0 stays", [&] { edits[2]->SetTabOrder(-1); }, "bacd"},
      {"leaving moves the later ones up", [&] { edits[1]->setParent(&form); }, "acd"},
      {"joining comes last", [&] { edits[1]->setParent(panel); }, "acdb"},
  };
  for (const auto& c : cases) {
    c.move();
    EXPECT_EQ(order(), c.expected) << c.what;
  }

  // Set before it has a parent, the place is taken on joining one.
  auto* late = ui::make<ui::Edit>(&form);
  late->Name = "e";
  late->SetTabOrder(1);
  EXPECT_EQ(late->TabOrder(), 1);
  late->setParent(panel);
  EXPECT_EQ(order(), "aecdb");
}

// Controls that take input start with TabStop set and display-only controls without it. TreeMenu
// also starts as a stop, and the property can be cleared by name.
TEST(UiTabStop, ControlsThatTakeInputAreStopsTheRestAreNot) {
  ui::Form form(nullptr);
  const std::pair<ui::Control*, bool> cases[] = {
      {ui::make<ui::Edit>(&form), true},     {ui::make<ui::Memo>(&form), true},
      {ui::make<ui::Button>(&form), true},   {ui::make<ui::SpeedButton>(&form), true},
      {ui::make<ui::CheckBox>(&form), true}, {ui::make<ui::ComboBox>(&form), true},
      {ui::make<ui::ListBox>(&form), true},  {ui::make<ui::Label>(&form), false},
      {ui::make<ui::Panel>(&form), false},   {ui::make<ui::ContainerPanel>(&form), false},
      {ui::make<ui::Image>(&form), false},   {ui::make<ui::HTMLFrame>(&form), false},
  };
  for (const auto& [control, stop] : cases)
    EXPECT_EQ(control->TabStop, stop) << control->ClassName();
  EXPECT_TRUE(ui::make<ui::TreeMenu>(&form)->TabStop);
  // A form may take one out.
  ASSERT_TRUE(cases[0].first->setProperty("TabStop", false));
  EXPECT_FALSE(cases[0].first->TabStop);
}

// ---- describing a control ----

// The writer of an update builds JSON only for what differs from what the
// browser holds, and its fingerprints match a full description's.
TEST(UiPropWriter, ChangesModeWritesOnlyTheChangedProperties) {
  ui::Form form(nullptr);
  auto* label = ui::make<ui::Label>(&form);
  label->setParent(&form);
  label->Caption = "before";
  label->Width = 120;
  // held stands for what the browser already has: the fingerprints of a full description.
  ui::PropWriter held;
  label->describe(held);

  label->Caption = "after <b>";
  label->Width = 140;
  ui::PropWriter full;
  label->describe(full);
  // Given the held fingerprints, this writer emits entries only for properties whose fingerprint
  // differs, yet still records every fingerprint, so its fingerprint set equals the full one.
  ui::PropWriter changes(held.fingerprints());
  label->describe(changes);

  EXPECT_EQ(changes.fingerprints(), full.fingerprints());
  Strings changed;
  // Each emitted entry must carry the same JSON a full description gives for that name.
  for (const auto& [name, json] : changes.entries()) {
    changed.push_back(name);
    for (const auto& [fullName, fullJson] : full.entries()) {
      if (fullName == name) {
        EXPECT_EQ(json, fullJson) << name;
      }
    }
  }
  // Sorted so that only which properties changed is compared, not their order.
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (Strings{"caption", "width"}));

  // Nothing changed: no JSON at all.
  ui::PropWriter again(full.fingerprints());
  label->describe(again);
  EXPECT_TRUE(again.entries().empty());
}

}  // namespace
