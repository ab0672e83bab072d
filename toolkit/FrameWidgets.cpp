// HTML frames of the widget pass: the carousel, picture and video markup of
// the viewer frames the control pass makes and hints.
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit::widgets {

namespace {

// Every line is followed by one space, so the pieces are joined by spaces rather than line breaks
// and the result ends with a trailing space.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + " ";
  return text;
}

// The indicator list and the prev/next controls all point at the id "carouselIndicators" + suffix.
// There is one indicator and one slide per "bscarousel:" entry, and only the first of each is
// marked active. For example, "bscarousel:a.jpg|bscarousel:b.jpg" gives slides 0 and 1.
std::string carousel(const std::string& prepared, const std::string& suffix) {
  const std::string id = "carouselIndicators" + suffix;
  std::vector<std::string> lines = {
      "<div class=\"container\">",
      "<div id=\"" + id + "\" class=\"carousel slide\" data-ride=\"carousel\">",
      "   <ol class=\"carousel-indicators\">"};
  std::string rest = prepared;
  std::vector<std::string> slides;
  // The search is case-insensitive. The loop ends only because each pass erases the entry that
  // ov_GetHintProperty just read.
  for (std::size_t k = 0; base::asciiLower(rest).find("bscarousel:") != std::string::npos; ++k) {
    const std::string file = ov_GetHintProperty("bscarousel:", rest);
    const std::string number = std::to_string(k);
    lines.push_back("      <li data-target=\"#" + id + "\" data-slide-to=\"" + number +
                    "\" class=\"" + (k == 0 ? "active" : "") + "\"></li>");
    slides.insert(slides.end(),
                  {"    <div class=\"carousel-item" + std::string(k == 0 ? " active" : "") + "\">",
                   "      <img style=\"width:100%;\" src=\"" + escapeAttribute(file) +
                       "\" alt=\"slide" + number + "\">",
                   "    </div>"});
    // The entry leaves the text with its bar, so the next one comes first.
    const auto at = base::asciiLower(rest).find("bscarousel:");
    // asciiLower keeps the length, so the offset found in the lowered copy also applies to rest.
    // For example, in "bscarousel:a.jpg|bscarousel:b.jpg" the entry is at 0 and the bar at 16, so
    // 17 characters go and "bscarousel:b.jpg" remains. With no bar, everything from the key onward
    // is erased.
    auto end = rest.find('|', at);
    rest.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  lines.insert(lines.end(), {"   </ol>", "   <div class=\"carousel-inner\">"});
  // The slides are collected apart from the indicators because the indicator list must be closed
  // before the inner slide container opens.
  lines.insert(lines.end(), slides.begin(), slides.end());
  lines.push_back("  </div>");
  // This adds two anchors, with ids "btncarouselprev" + suffix and "btncarouselnext" + suffix,
  // each aimed at the carousel's id.
  for (auto [kind, word] : {std::pair{"prev", "Previous"}, std::pair{"next", "Next"}})
    lines.insert(
        lines.end(),
        {"  <a class=\"carousel-control-" + std::string(kind) + "\" id=\"btncarousel" + kind +
             suffix + "\" href=\"#" + id + "\" role=\"button\" data-slide=\"" + kind + "\">",
         "    <span class=\"carousel-control-" + std::string(kind) +
             "-icon\" aria-hidden=\"true\"></span>",
         "    <span class=\"sr-only\">" + std::string(word) + "</span>", "  </a>"});
  lines.insert(lines.end(), {" </div>", "</div>"});
  return joined(lines);
}

// The frame takes its parent's size. Only the first word of the "bsimg:" value is used as the
// source, and the classes are extended with the "img-cls:" value.
std::string picture(ui::HTMLFrame& frame, const std::string& prepared, const std::string& suffix) {
  const std::string file = firstWordOf(ov_GetHintProperty("bsimg:", prepared, true));
  if (auto* parent = frame.Parent()) {
    frame.Width = parent->Width;
    frame.Height = parent->Height;
  }
  return "<img id=\"" + escapeAttribute("bsimg" + frame.Name + suffix) +
         "\" class=\"img-responsive " + escapeAttribute(ov_GetHintProperty("img-cls:", prepared)) +
         "\" src=\"" + escapeAttribute(file) + "\" alt=\"" +
         escapeAttribute("bsimg-" + frame.Name) + "\">";
}

// Addresses the embedded player of the public video service takes.
bool namesVideoService(std::string_view hint) {
  // The hosts are looked for anywhere in the whole prepared hint, not only in the "bsvideo:"
  // value.
  const std::string lower = base::asciiLower(hint);
  for (std::string_view host : {"youtube.com/", "youtube-nocookie.com/", "youtu.be/"})
    if (lower.find(host) != std::string::npos) return true;
  return false;
}

std::string embeddedPlayer(ui::HTMLFrame& frame, const std::string& prepared) {
  const std::string value = ov_GetHintProperty("bsvideo:", prepared);
  const std::string source = firstWordOf(value);
  std::string sizes = value;
  // sizes keeps the part from "width-" up to "height-". For example, "clip width-640 mobile-v-320
  // height-360" gives "width-640 mobile-v-320 ", so mobile keys count only when they lie in that
  // span. With no "width-", sizes is empty.
  if (auto at = sizes.find("width-"); at != std::string::npos) {
    sizes.erase(0, at);
    sizes = sizes.substr(0, sizes.find("height-"));
  } else {
    sizes.clear();
  }
  // The sub-values read as written ("width-560"): the first word after the key.
  const core::Tmm* m = core::mm();
  std::string widthText;
  if (m && m->varB_Mobile_Screen_Portrait)
    widthText = firstWordAfter(sizes, "mobile-v-");
  else if (m && m->varB_Mobile_Screen_Landscape)
    widthText = firstWordAfter(sizes, "mobile-h-");
  else
    widthText = firstWordAfter(sizes, "width-");
  const auto parsed = base::parseInt(widthText);
  // Only 1 to 99999 is accepted; anything else gives 560. The height is 0.6071 of the width,
  // truncated: 560 gives 339 and 640 gives 388.
  const int width = parsed && *parsed > 0 && *parsed < 100000 ? static_cast<int>(*parsed) : 560;
  const int height = static_cast<int>(width * 0.6071);
  if (auto* parent = frame.Parent()) {
    frame.Height = parent->Height;
    // The parent shrinks to the player's height.
    parent->Height = height;
  }
  frame.Width = width;
  frame.Height = height;
  // The width attribute carries widthText as written, while frame.Width holds the checked number.
  return "<div class=\"video-tube-responsive\"><iframe width=\"" + escapeAttribute(widthText) +
         "\" height=\"" + std::to_string(height) + "\" src=\"" + escapeAttribute(source) +
         "\" title=\"Video player\" frameborder=\"0\" allow=\"accelerometer; autoplay; "
         "clipboard-write; encrypted-media; gyroscope; picture-in-picture\" "
         "allowfullscreen></iframe></div>";
}

std::string videoFile(const std::string& prepared) {
  // Carriage returns and line feeds are stripped so the file name stays on one attribute line.
  std::string file = firstWordOf(ov_GetHintProperty("bsvideo:", prepared, true));
  std::erase(file, '\r');
  std::erase(file, '\n');
  std::string options;
  for (std::string_view option : {"controls", "muted", "poster", "autoplay", "loop"})
    if (textContains(prepared, option)) options += " " + std::string(option);
  const auto dot = file.rfind('.');
  // The type is up to 10 characters after the last dot, so "clip.mp4" gives "video/mp4" and a name
  // with no dot gives "video/".
  const std::string type = dot == std::string::npos ? "" : file.substr(dot + 1, 10);
  // Closed, unlike the unfinished "</div" a plain copy of the lines would end with.
  return joined({"<div class=\"video-file-responsive\"><video width=\"100%\" height=\"100%\"" +
                     options + ">",
                 "   <source src=\"" + escapeAttribute(file) + "\" type=\"video/" +
                     escapeAttribute(type) + "\">",
                 "  </video>"}) +
         "</div>";
}

}  // namespace

bool renderHtmlFrame(ui::HTMLFrame& frame, const std::string& prepared, const std::string& suffix) {
  std::string markup;
  // The checks are in priority order, so a hint that holds both "bscarousel:" and "bsimg:" renders
  // only the carousel.
  if (textContains(prepared, "bscarousel:"))
    markup = carousel(prepared, suffix);
  else if (textContains(prepared, "bsimg:"))
    markup = picture(frame, prepared, suffix);
  else if (textContains(prepared, "bsvideo:"))
    markup = namesVideoService(prepared) ? embeddedPlayer(frame, prepared) : videoFile(prepared);
  else
    return false;  // a frame of other content keeps it
  frame.HTML = markup;
  return true;
}

}  // namespace toolkit::widgets
