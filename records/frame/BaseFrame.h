// TfrmBase: the root frame of every screen that lives in a tab of the main
// screen. A light-grey background with a white top strip, a hidden HTML frame
// that the screen's browser scripts post to, and an alert component so that
// alerts can use the frame as their sender. Creation runs the layout entry;
// readiness (once the browser has drawn the frame) runs the block layout.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/ui/Forms.h"

namespace records {

class TfrmBase : public ui::Frame {
 public:
  explicit TfrmBase(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);

 protected:
  // The width inside the frame's background panel: the screen less the side
  // menu and the panel's margins; 0 before the browser has told the screen's
  // size. The browser lays a tab out, but the block grid places blocks by
  // their container's width, which it has to be told.
  int ov_FrameAreaWidth() const;

  // The named component of this frame, of type T; throws std::logic_error
  // when the definition lacks it.
  template <class T>
  T& part(const char* name) const;
};

template <class T>
T& TfrmBase::part(const char* name) const {
  T* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error(ClassName() + " has no " + name);
  return *found;
}

}  // namespace records
