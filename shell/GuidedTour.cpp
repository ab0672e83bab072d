/*
 * Shows one step of a guided tour over a form, reading step number varI_GuideTourSeq from an INI
 * file named after the form. Each step names a component, an arrow direction, offsets, a title and
 * a text. The step's title and text are filled in, paObjFeatured is laid over the component, and
 * an arrow label is placed whose position, with the message panel's, comes from tourPlacement.
 * ov_NextTour advances the shared step counter before showing a step, and nothing here resets it;
 * a step with no name hides the overlay, which is how a tour ends.
 */
#include "shell/GuidedTour.h"

#include <exception>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"

namespace shell {

std::string tourFilePath(std::string_view filesFolderPath, std::string_view formName) {
  // The folder is joined without adding a separator, so "files/" and "frmMain" give
  // "files/guide-tour/frmmain.ini".
  return std::string(filesFolderPath) + "guide-tour/" + base::asciiLower(formName) + ".ini";
}

TourPlacement tourPlacement(std::string_view arrow, TourRect target, int offsetX, int offsetY,
                            int arrowWidth, int arrowHeight, int messageWidth, int messageHeight,
                            int screenWidth, int screenHeight) {
  const int x = target.left, y = target.top, w = target.width, h = target.height;
  TourPlacement p;
  // For "up" with target {100, 50, 80, 30}, offsets 10 and 5, and an arrow 40 high, the arrow goes
  // to top 75 and left 110, and the message to y 110 and x 110.
  if (arrow == "up") {
    p.arrowTop = y + h - offsetY;
    p.arrowLeft = x + offsetX;
    p.messageY = p.arrowTop + arrowHeight - 5;
    p.messageX = p.arrowLeft;
  } else if (arrow == "down") {
    p.arrowTop = y + offsetY;
    p.arrowLeft = x + offsetX;
    p.messageY = p.arrowTop - messageHeight;
    p.messageX = p.arrowLeft;
  } else if (arrow == "left") {
    p.arrowTop = y + offsetY;
    p.arrowLeft = x + w - offsetX - 20;
    p.messageY = p.arrowTop;
    p.messageX = p.arrowLeft + arrowWidth - 5;
  } else if (arrow == "right") {
    p.arrowTop = y + offsetY;
    p.arrowLeft = x - w + offsetX;
    p.messageY = p.arrowTop;
    p.messageX = p.arrowLeft - arrowWidth;
  }
  // Only the right and bottom edges are clamped, with a 10-pixel margin: a 300-wide message at x
  // 800 on a 1000-wide screen moves to 690.
  if (p.messageX + messageWidth > screenWidth) p.messageX = screenWidth - messageWidth - 10;
  if (p.messageY + messageHeight > screenHeight) p.messageY = screenHeight - messageHeight - 10;
  return p;
}

}  // namespace shell

namespace core {

namespace {

template <class T>
T* owned(ui::Component& form, std::string_view name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// A component's place on its form: its own and every parent's offsets.
shell::TourRect placeOnForm(const ui::Control& c, const ui::Component& form) {
  shell::TourRect r{0, 0, c.Width, c.Height};
  // Offsets are summed from the control up to but excluding form; if form is not an ancestor, the
  // walk runs up to the root.
  for (const ui::Control* p = &c; p && p != &form; p = p->Parent()) {
    r.left += p->Left;
    r.top += p->Top;
  }
  return r;
}

void showOverlay(ui::Component& form, bool visible) {
  if (auto* overlay = owned<ui::Control>(form, "paTourTransp")) {
    // The overlay is stretched to the whole client area before it is shown or hidden.
    overlay->Align = ui::TAlign::alClient;
    overlay->Visible = visible;
  }
}

}  // namespace

void tdm_ov::ov_ShowTour(ui::Component* pForm) {
  if (!pForm) return;
  Tmm& m = mainModule();
  ui::Session* s = session() ? session() : ui::Session::current();
  try {
    const std::string section = "object" + std::to_string(m.varI_GuideTourSeq);
    base::IniFile file(shell::tourFilePath(filesFolder(), pForm->Name));
    const std::string name = base::trim(file.readString(section, "name", ""));
    const int offsetX = static_cast<int>(file.readInteger(section, "Offset_x", 0));
    const int offsetY = static_cast<int>(file.readInteger(section, "Offset_y", 0));
    const std::string arrow = base::trim(file.readString(section, "arrow", ""));
    if (auto* title = owned<ui::Label>(*pForm, "labTourTit1")) {
      title->TextConversionHTML = true;
      // The title is escaped while HTML conversion is on, so the file's text is shown literally.
      title->Caption = base::htmlEscape(file.readString(section, "title", ""));
    }
    if (auto* memo = owned<ui::Memo>(*pForm, "memoTour")) {
      memo->Color = 0x2A2A2A;
      memo->Font.Color = 0xC0C0C0;
      memo->Text = file.readString(section, "text", "");
    }

    // The title and text are already filled in when a nameless step hides the overlay. A section
    // past the last one also reads an empty name.
    if (name.empty()) {
      showOverlay(*pForm, false);
      return;
    }
    if (auto* prior = owned<ui::Control>(*pForm, "btnPrior"); prior && s) {
      s->addScript(prior->JSName() + ".addCls('ButtonBlueDark')");
      if (auto* next = owned<ui::Control>(*pForm, "btnNext"))
        s->addScript(next->JSName() + ".addCls('ButtonBlueDark')");
    }
    showOverlay(*pForm, true);

    auto* target = owned<ui::Control>(*pForm, name);
    // A step naming a missing component shows the error and leaves the overlay visible.
    if (!target) {
      ov_ShowError("objCurrent:<strong>" + base::htmlEscape(name) +
                       "</strong> not found. Check the file. of config. TOUR",
                   360, 360);
      return;
    }
    const shell::TourRect place = placeOnForm(*target, *pForm);
    if (auto* frame = owned<ui::Control>(*pForm, "paObjFeatured")) {
      // Alignment is cleared first so that the explicit bounds take effect.
      frame->Align = ui::TAlign::alNone;
      frame->SetBounds(place.left, place.top, place.width, place.height);
    }
    auto* message = owned<ui::Control>(*pForm, "paMessage");
    if (message && s) {
      s->setFocus(message);
      s->addScript(message->JSName() + ".addCls('shadow-obj-tour')");
    }
    // The arrow label is named after the direction, for example "labImgup"; without it, the step
    // stops after highlighting the component.
    auto* arrowLabel = owned<ui::Control>(*pForm, "labImg" + arrow);
    if (!arrowLabel) return;
    const shell::TourPlacement p =
        shell::tourPlacement(arrow, place, offsetX, offsetY, arrowLabel->Width, arrowLabel->Height,
                             message ? message->Width : 0, message ? message->Height : 0,
                             m.varI_ScreenWidth, m.varI_ScreenHeight);
    arrowLabel->Visible = true;
    arrowLabel->Left = p.arrowLeft;
    arrowLabel->Top = p.arrowTop;
    if (message && s)
      s->addScript(message->JSName() + ".animate({ duration: " + "400" + ", to: {      x:" +
                   std::to_string(p.messageX) + ",            y:" + std::to_string(p.messageY) +
                   ",      opacity: " + "1" + " } } );");
  } catch (const ui::EAbort&) {
    // An abort passes on to the caller; any other failure becomes an error alert.
    throw;
  } catch (const std::exception&) {
    ov_ShowSweetAlert(m.MSG_ERROR, "ov_ShowTour Failed !", "error", nullptr, "", "");
  }
}

void tdm_ov::ov_NextTour(ui::Component*, ui::Component* pForm) {
  // The step counter is advanced before the next step is shown; the first argument is ignored.
  ++mainModule().varI_GuideTourSeq;
  ov_ShowTour(pForm);
}

}  // namespace core
