/*
 * Tests the form loader, which builds a form from definition texts registered under string keys
 * and tied to classes through each ClassInfo. Three classes form a chain: the base text makes
 * components with "object", and each derived text uses "inherited" to change components found by
 * name and "object" to add new ones. The tests check the built tree and its property values, and
 * that a base class made after a derived one still gets only its own definition. They also check
 * that event names in a text bind to the handlers of the class actually made, and that definition
 * errors report the key and line. Handlers log into the global handled list, which is cleared
 * before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"

namespace {

using Strings = std::vector<std::string>;

// Who ran which handler, as "handler self sender".
std::vector<std::string> handled;

// Each key ties a class (through .definition) to the text registered under it, and it is the file
// name a DefinitionError reports; the two broken keys get their texts only inside the error test.
constexpr const char* kBaseKey = "ui_form_loader_test/frmLdBase.form";
constexpr const char* kMiddleKey = "ui_form_loader_test/frmLdMiddle.form";
constexpr const char* kLeafKey = "ui_form_loader_test/frmLdLeaf.form";
constexpr const char* kBrokenKey = "ui_form_loader_test/frmLdBroken.form";
constexpr const char* kBrokenLeafKey = "ui_form_loader_test/frmLdBrokenLeaf.form";

class TfrmLdBase : public ui::Form {
 public:
  using ui::Form::Form;
  // The function-local static builds the ClassInfo once, on first call, and every later call
  // returns that same object, which is what RegisterClass and the derived classes' parent pointers
  // refer to.
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLdBase>("TfrmLdBase", &ui::Form::staticClassInfo())
            .definition(kBaseKey)
            .handler("btnGoClick", &TfrmLdBase::btnGoClick)
            .handler("FormCreate", &TfrmLdBase::FormCreate)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  // Reads Name when called, not when bound, so renaming a form after creation shows in the log.
  void btnGoClick(ui::Component* sender) { handled.push_back("base " + Name + " " + sender->Name); }
  void FormCreate(ui::Component* sender) {
    handled.push_back("create " + Name + " " + sender->Name);
  }
};

// Registers no handlers, so a handler name in its text or in the base text resolves through the
// parent ClassInfo to TfrmLdBase.
class TfrmLdMiddle : public TfrmLdBase {
 public:
  using TfrmLdBase::TfrmLdBase;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLdMiddle>("TfrmLdMiddle", &TfrmLdBase::staticClassInfo())
            .definition(kMiddleKey)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers btnGoClick again, now pointing at its own member, so a leaf form and a base form log
// different lines for the same button.
class TfrmLdLeaf : public TfrmLdMiddle {
 public:
  using TfrmLdMiddle::TfrmLdMiddle;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLdLeaf>("TfrmLdLeaf", &TfrmLdMiddle::staticClassInfo())
            .definition(kLeafKey)
            .handler("btnGoClick", &TfrmLdLeaf::btnGoClick)
            .handler("edNameChange", &TfrmLdLeaf::edNameChange)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void btnGoClick(ui::Component* sender) { handled.push_back("leaf " + Name + " " + sender->Name); }
  // Takes EventArgs as well as the sender; the test passes a "value" parameter of "typed".
  void edNameChange(ui::Component* sender, ui::EventArgs& args) {
    handled.push_back("change " + Name + " " + sender->Name + " " + args.param("value"));
  }
};

// For definitions that must fail; their texts change per case.
class TfrmLdBroken : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLdBroken>("TfrmLdBroken", &ui::Form::staticClassInfo())
            .definition(kBrokenKey)
            .handler("btnOkClick", &TfrmLdBroken::btnOkClick)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void btnOkClick(ui::Component*) {}
};

// Derives from the base, not the leaf, so it has no edNameChange and no pnBottom; the error cases
// rely on both being absent.
class TfrmLdBrokenLeaf : public TfrmLdBase {
 public:
  using TfrmLdBase::TfrmLdBase;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLdBrokenLeaf>("TfrmLdBrokenLeaf", &TfrmLdBase::staticClassInfo())
            .definition(kBrokenLeafKey)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Read for every class in the chain before the derived texts; OnCreate names a handler that every
// derived class inherits.
const char* const kBaseText = R"(object frmLdBase: TfrmLdBase
  Width = 500
  Caption = 'Base'
  OnCreate = FormCreate
  object pnTop: TUniPanel
    Align = alTop
    Height = 40
    object labTitle: TUniLabel
      Caption = 'Base title'
    end
  end
  object btnGo: TUniButton
    Caption = 'Go'
    OnClick = btnGoClick
  end
end
)";

// Changes pnTop and labTitle, which the base made, and adds labMiddle inside pnTop.
const char* const kMiddleText = R"(inherited frmLdMiddle: TfrmLdMiddle
  Caption = 'Middle'
  inherited pnTop: TUniPanel
    Color = clSkyBlue
    inherited labTitle: TUniLabel
      Caption = 'Middle title'
    end
    object labMiddle: TUniLabel
      Caption = 'from the middle'
    end
  end
end
)";

// Sets Height to 60 over the base's 40 and changes labMiddle, which only the middle text made, so
// leaf loading must apply the middle text first.
const char* const kLeafText = R"(inherited frmLdLeaf: TfrmLdLeaf
  Caption = 'Leaf'
  inherited pnTop: TUniPanel
    Height = 60
    inherited labMiddle: TUniLabel
      Font.Style = [fsBold]
    end
  end
  object pnBottom: TUniPanel
    Align = alBottom
    object edName: TUniEdit
      Text = 'leaf'
      OnChange = edNameChange
    end
  end
end
)";

class UiFormLoader : public ::testing::Test {
 protected:
  // Runs once for the suite; the broken classes are registered here, but their texts are not.
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    for (const ui::ClassInfo* info :
         {&TfrmLdBase::staticClassInfo(), &TfrmLdMiddle::staticClassInfo(),
          &TfrmLdLeaf::staticClassInfo(), &TfrmLdBroken::staticClassInfo(),
          &TfrmLdBrokenLeaf::staticClassInfo()})
      ui::RegisterClass(*info);
    ui::registerDefinition(kBaseKey, kBaseText);
    ui::registerDefinition(kMiddleKey, kMiddleText);
    ui::registerDefinition(kLeafKey, kLeafText);
  }
  // Needed because handled is a global shared by every test in the file.
  void SetUp() override { handled.clear(); }

  // Each owned component as "name: class in parent", in creation order.
  static Strings shape(const ui::Component& form) {
    Strings out;
    for (const auto& c : form.ownedComponents()) {
      const auto* control = dynamic_cast<const ui::Control*>(c.get());
      // A component that is not a Control has no parent and is printed with "-".
      const ui::Control* parent = control ? control->Parent() : nullptr;
      out.push_back(c->Name + ": " + c->ClassName() + " in " + (parent ? parent->Name : "-"));
    }
    return out;
  }

  // Forms are made with this as owner, so they go when the fixture is destroyed after each test.
  ui::Component root{nullptr};  // owns the forms made here
};

TEST_F(UiFormLoader, EachLevelOfTheChainChangesAndAdds) {
  auto* leaf = ui::create<TfrmLdLeaf>(&root);

  EXPECT_EQ(leaf->Owner(), &root);
  // Creation order follows the chain: the base's three components come first, then the middle's
  // labMiddle, then the leaf's pnBottom and edName, even though labMiddle sits inside pnTop.
  EXPECT_EQ(shape(*leaf), (Strings{
                              "pnTop: TUniPanel in frmLdLeaf",
                              "labTitle: TUniLabel in pnTop",
                              "btnGo: TUniButton in frmLdLeaf",
                              "labMiddle: TUniLabel in pnTop",
                              "pnBottom: TUniPanel in frmLdLeaf",
                              "edName: TUniEdit in pnBottom",
                          }));

  struct Expected {
    const char* component;  // "" for the form itself
    const char* prop;
    ui::PropValue value;
  };
  // Each row names the level the value comes from; where levels disagree, the most derived one
  // wins, as with Height, which is 40 in the base and 60 in the leaf.
  const Expected expected[] = {
      {"", "Name", std::string("frmLdLeaf")},
      {"", "Caption", std::string("Leaf")},
      {"", "Width", 500LL},                      // from the base only
      {"pnTop", "Align", std::string("alTop")},  // base
      {"pnTop", "Color", 0xF0CAA6LL},            // middle
      {"pnTop", "Height", 60LL},                 // leaf over base
      {"labTitle", "Caption", std::string("Middle title")},
      {"labMiddle", "Caption", std::string("from the middle")},
      {"labMiddle", "Font.Style", Strings{"fsBold"}},
      {"pnBottom", "Align", std::string("alBottom")},
      {"edName", "Text", std::string("leaf")},
      {"btnGo", "Caption", std::string("Go")},
  };
  for (const auto& e : expected) {
    // An empty component string has '\0' as its first character, which selects the form itself.
    const ui::Component* c = *e.component ? leaf->FindComponent(e.component) : leaf;
    ASSERT_NE(c, nullptr) << e.component;
    EXPECT_EQ(c->getProperty(e.prop), e.value) << e.component << "." << e.prop;
  }
}

TEST_F(UiFormLoader, ABaseClassKeepsItsOwnDefinition) {
  // Made after a derived form: the derived definitions must not leak back.
  ui::create<TfrmLdLeaf>(&root);
  // Made after a leaf, so the leaf's Height of 60 and bold style would show here if loading the
  // leaf had changed the shared middle or base definitions.
  auto* middle = ui::create<TfrmLdMiddle>(&root);
  auto* base = ui::create<TfrmLdBase>(&root);

  EXPECT_EQ(middle->Name, "frmLdMiddle");
  EXPECT_EQ(shape(*middle), (Strings{
                                "pnTop: TUniPanel in frmLdMiddle",
                                "labTitle: TUniLabel in pnTop",
                                "btnGo: TUniButton in frmLdMiddle",
                                "labMiddle: TUniLabel in pnTop",
                            }));
  // The base's 40 and an empty style show the leaf text was not applied to this middle form.
  EXPECT_EQ(middle->FindComponent("pnTop")->getProperty("Height"), ui::PropValue(40LL));
  EXPECT_EQ(middle->FindComponent("labMiddle")->getProperty("Font.Style"),
            ui::PropValue(Strings{}));

  EXPECT_EQ(base->Caption, "Base");
  EXPECT_EQ(shape(*base), (Strings{
                              "pnTop: TUniPanel in frmLdBase",
                              "labTitle: TUniLabel in pnTop",
                              "btnGo: TUniButton in frmLdBase",
                          }));
  EXPECT_EQ(base->FindComponent("labTitle")->getProperty("Caption"),
            ui::PropValue(std::string("Base title")));
}

TEST_F(UiFormLoader, EventsBindToTheHandlersOfTheClassMade) {
  auto* leaf = ui::create<TfrmLdLeaf>(&root);
  auto* base = ui::create<TfrmLdBase>(&root);
  leaf->Name = "leafForm";
  base->Name = "baseForm";

  // OnClick is set by the base definition; the leaf class's handler of that
  // name runs for a leaf form.
  dynamic_cast<ui::Button*>(leaf->FindComponent("btnGo"))->Click();
  dynamic_cast<ui::Button*>(base->FindComponent("btnGo"))->Click();
  // The sender of OnCreate is the form itself, so the log reads "create leafForm leafForm".
  leaf->fireCreate();
  ui::EventArgs args;
  args.params.emplace_back("value", "typed");
  auto* edName = leaf->FindComponent("edName");
  // Null when the text bound no handler to this event; calling it directly passes arguments a
  // click cannot carry.
  const ui::EventHandler* onChange = edName->findEvent("OnChange");
  ASSERT_NE(onChange, nullptr);
  (*onChange)(*edName, args);

  EXPECT_EQ(handled, (Strings{
                         "leaf leafForm btnGo",
                         "base baseForm btnGo",
                         "create leafForm leafForm",  // inherited by the leaf
                         "change leafForm edName typed",
                     }));
}

TEST_F(UiFormLoader, DefinitionErrorsNameTheFileAndTheLine) {
  struct Case {
    const char* what;
    const ui::ClassInfo* cls;
    const char* key;
    const char* text;
    int line;
  };
  // Each line is 1-based within its own text; in "handler not found" it is 6, not 3, because
  // btnOkClick resolves and only the second OnClick fails.
  const Case cases[] = {
      {"unknown class", &TfrmLdBroken::staticClassInfo(), kBrokenKey,
       "object frmLdBroken: TfrmLdBroken\n"
       "  Caption = 'fine'\n"
       "  object pnNothing: TUniNoSuchPanel\n"
       "  end\n"
       "end\n",
       3},
      {"unknown property", &TfrmLdBroken::staticClassInfo(), kBrokenKey,
       "object frmLdBroken: TfrmLdBroken\n"
       "  object labOne: TUniLabel\n"
       "    Caption = 'fine'\n"
       "    Text = 'a label has no text'\n"
       "  end\n"
       "end\n",
       4},
      {"bad value", &TfrmLdBroken::staticClassInfo(), kBrokenKey,
       "object frmLdBroken: TfrmLdBroken\n"
       "  Align = alSideways\n"
       "end\n",
       2},
      {"bad value type", &TfrmLdBroken::staticClassInfo(), kBrokenKey,
       "object frmLdBroken: TfrmLdBroken\n"
       "  object labOne: TUniLabel\n"
       "    Visible = [akLeft]\n"
       "  end\n"
       "end\n",
       3},
      {"handler not found", &TfrmLdBroken::staticClassInfo(), kBrokenKey,
       "object frmLdBroken: TfrmLdBroken\n"
       "  object btnOk: TUniButton\n"
       "    OnClick = btnOkClick\n"
       "  end\n"
       "  object btnNo: TUniButton\n"
       "    OnClick = btnNobodyHandlesThis\n"
       "  end\n"
       "end\n",
       6},
      {"inherited child not found", &TfrmLdBrokenLeaf::staticClassInfo(), kBrokenLeafKey,
       "inherited frmLdBrokenLeaf: TfrmLdBrokenLeaf\n"
       "  inherited pnTop: TUniPanel\n"
       "    Height = 10\n"
       "  end\n"
       "  inherited pnBottom: TUniPanel\n"
       "  end\n"
       "end\n",
       5},
      {"handler of a derived class only", &TfrmLdBrokenLeaf::staticClassInfo(), kBrokenLeafKey,
       "inherited frmLdBrokenLeaf: TfrmLdBrokenLeaf\n"
       "  object edName: TUniEdit\n"
       "    OnChange = edNameChange\n"
       "  end\n"
       "end\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Registered again under the same key for each case, so that case's text is what the next
    // instantiation reads.
    ui::registerDefinition(c.key, c.text);
    try {
      // Takes the ClassInfo at run time, so one loop can make either broken class.
      ui::instantiate(*c.cls, &root);
      ADD_FAILURE() << "no error";
    } catch (const ui::DefinitionError& e) {
      EXPECT_EQ(e.file(), c.key);
      EXPECT_EQ(e.line(), c.line);
      // rfind with start 0 matches only at the start, so this checks that what() begins with the
      // key, a colon, the line and a colon, such as "ui_form_loader_test/frmLdBroken.form:3:".
      EXPECT_EQ(
          std::string(e.what()).rfind(std::string(c.key) + ":" + std::to_string(c.line) + ":", 0),
          0u)
          << e.what();
    }
  }
}

}  // namespace
