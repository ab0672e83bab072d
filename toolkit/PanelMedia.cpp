// The first visit of panels in the control pass: the block animation classes
// and the media children (pdf, video, QR code, picture, carousel), each made
// once and fitted to its panel on every run.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/MainModule.h"
#include "core/Strings.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/QrImage.h"

namespace toolkit::controlpass {

namespace {

constexpr ui::TAnchors kAllSides{true, true, true, true};

template <class T>
T* child(Visit& v, ui::Control& panel, std::string_view prefix, bool* made = nullptr) {
  const std::string name = std::string(prefix) + panel.Name;
  if (auto* found = dynamic_cast<T*>(v.form.FindComponent(name))) return found;
  auto* created = ui::make<T>(&v.form);
  created->Name = name;
  created->setParent(&panel);
  if (made) *made = true;
  return created;
}

void fill(ui::Control& c, const ui::Control& panel) {
  c.SetBounds(0, 0, panel.Width, panel.Height);
  c.Anchors = kAllSides;
}

void blockAnimation(Visit& v, ui::Control& panel) {
  if (ov_GetHintProperty("cols:", v.H).empty()) return;
  if (v.H.find("animate:off") != std::string::npos ||
      v.H.find(" ov-anim-block-resize") != std::string::npos)
    return;
  if (!v.m || v.m->CONFIG_LAYOUT_GRIDBLOCK_ANIM != "ON") return;
  const std::string classes = v.H.find("fade:off") != std::string::npos
                                  ? " ov-anim-block-resize"
                                  : " ov-anim-block-resize ov-fade-in";
  panel.Hint = ov_SetHintProperty(classes, "cls:", v.H, true);
  v.H = ov_NormalizeHintProperty(panel.Hint);
}

// The pictures of a folder below the working folder, in the order the file
// system lists them; an absolute folder or one that climbs out is refused.
std::vector<std::string> folderPictures(const std::string& folder) {
  std::vector<std::string> names;
  const std::filesystem::path path(folder);
  bool climbs = false;
  for (const auto& part : path) climbs = climbs || part == "..";
  if (path.is_absolute() || climbs) {
    base::logLine("carousel: folder refused (absolute or outside the working folder): " + folder);
    return names;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find(".jpg") != std::string::npos || name.find(".png") != std::string::npos ||
        name.find(".bmp") != std::string::npos)
      names.push_back(name);
  }
  return names;
}

std::string carouselList(const std::string& hint) {
  std::string work = hint;
  std::vector<std::string> values;
  std::string list;
  bool anyPoint = false;
  for (;;) {
    const std::string value = ov_GetHintProperty("carousel:", work);
    if (value.empty()) break;
    values.push_back(value);
    list += "bscarousel:" + value + "|";
    anyPoint = anyPoint || value.find('.') != std::string::npos;
    // A value that cannot be taken out literally would be read forever.
    const std::string rest = core::replaceAll(work, "carousel:" + value, "");
    if (rest == work) break;
    work = rest;
  }
  if (values.empty() || anyPoint) return list;
  std::string folder;
  for (const std::string& value : values) folder += value;
  list.clear();
  for (const std::string& name : folderPictures(folder))
    list += "bscarousel:" + folder + "/" + name + "|";
  return list;
}

}  // namespace

void panelChildren(Visit& v) {
  auto* panel = dynamic_cast<ui::Control*>(&v.component);
  if (!panel) return;
  blockAnimation(v, *panel);

  if (present("pdf:", v.H)) {
    auto* frame = child<ui::URLFrame>(v, *panel, "ovPdfViewer_");
    fill(*frame, *panel);
    frame->URL = ov_GetHintProperty("pdf:", v.H);
  }
  if (present("video:", v.H)) {
    auto* frame = child<ui::HTMLFrame>(v, *panel, "ovVideoViewer_");
    frame->Hint = "[[bsvideo:" + ov_GetHintProperty("video:", v.H) + "|center:parent x]]";
    frame->Anchors = ui::TAnchors{true, true, false, false};
    frame->Left = 0;
    frame->Top = 0;
  }
  if (present("qrcode:", v.H)) {
    bool made = false;
    auto* image = child<ui::Image>(v, *panel, "ovQrCode_", &made);
    if (made) {
      image->Hint = "[[center:parent xy]]";
      image->Stretch = true;
      image->Proportional = true;
    }
    image->SetBounds(0, 0, panel->Width, panel->Height);
    // A text no code can hold (an empty one, or one too long) draws no code;
    // the rest of the form is still laid out.
    try {
      ov_QRCode(image, ov_GetHintProperty("qrcode:", v.H), nullptr);
    } catch (const std::exception& e) {
      image->Url.clear();
      base::logLine(">>> qrcode: of " + panel->Name + ": " + e.what());
    }
  }
  if (present("img:", v.H)) {
    auto* frame = child<ui::HTMLFrame>(v, *panel, "ovImgViewer_");
    const std::string imgCls = ov_GetHintProperty("img-cls:", v.H);
    frame->Hint = "[[bsimg:" + ov_GetHintProperty("img:", v.H) + "|center:parent xy" +
                  (imgCls.empty() ? std::string() : "|img-cls:" + imgCls) + "]]";
    fill(*frame, *panel);
  }
  if (present("carousel:", v.H)) {
    auto* frame = child<ui::HTMLFrame>(v, *panel, "ovCarouselViewer_");
    frame->Hint = "[[" + carouselList(v.H) + "center:parent xy]]";
    fill(*frame, *panel);
  }
}

}  // namespace toolkit::controlpass
