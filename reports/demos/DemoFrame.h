// TfrmDemoFrame: what the demonstration screens opened in a tab share. On
// creation the frame takes the theme's background colour, greets with the
// "Orventa" alert and runs the layout entry; when ready it applies the edit
// masks, lays out its blocks and translates itself.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/ui/Forms.h"

namespace reports {

// Closes the main screen's active tab (the "x" and "Close Form" buttons of
// the demonstrations); nothing without a main page control.
void closeActiveMainTab();

// The layout entry's flags of the demonstrations: form size kept, blocks
// not resized, main menu present, grids updated, edits decorated.
void renderDemoLayout(ui::Component* screen);

class TfrmDemoFrame : public ui::Frame {
 public:
  using ui::Frame::Frame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);

  int iSlides = 1;      // the slide shown (extras screen)
  int iSlideCount = 3;  // slides there are

 protected:
  // The layout entry's "main menu present", "grids updated" flags; the
  // forms demonstration lays itself out without either.
  virtual bool layoutWithMainMenu() const { return true; }

  template <class T>
  T& part(const char* name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw std::logic_error(ClassName() + " has no " + name);
    return *found;
  }
};

}  // namespace reports
