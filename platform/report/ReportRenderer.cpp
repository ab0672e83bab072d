// The band walk (pages, bands, rows) and the drawing of one band's
// components with cairo and pango.
#include "platform/report/ReportRenderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/report/PictureFile.h"
#include "platform/report/ReportControls.h"
#include "platform/ui/Pickers.h"

namespace report {
namespace {

// Turns the page set-up's millimetres into the definitions' 96-per-inch pixels: A4's 210 mm
// becomes about 793.7 pixels.
constexpr double kPixelsPerMM = 96.0 / 25.4;
// PDF surfaces measure in points, 72 per inch, so a 793.7-pixel page width is created as about
// 595.3 points.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// A box in drawing pixels, with x and y at its top-left corner.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Only values from 0 to 0xFFFFFF count as colours here; for any other value fills are skipped, and
// texts and borders fall back to black (0).
bool isColor(base::Color c) {
  return c >= 0 && c <= 0xFFFFFF;
}

// Red comes from the low byte and blue from the third, so 0x0000FF is pure red and 0xFF0000 pure
// blue.
void setColor(cairo_t* cr, base::Color c) {
  // Colours are $00BBGGRR.
  cairo_set_source_rgb(cr, static_cast<double>(c & 0xFF) / 255.0,
                       static_cast<double>((c >> 8) & 0xFF) / 255.0,
                       static_cast<double>((c >> 16) & 0xFF) / 255.0);
}

// Where each child of a container goes: aligned children take their strips
// in order (top, bottom, left, right, then the rest), the others keep their
// own positions.
std::vector<std::pair<TRLCustomControl*, Rect>> placeChildren(const ui::Control& container,
                                                              const Rect& box) {
  // Non-client children come out in Controls() order, followed by every alClient child.
  std::vector<std::pair<TRLCustomControl*, Rect>> placed;
  // The free area shrinks as each aligned child takes a strip from one side: in a box 100 high, an
  // alTop child of 20 and then an alBottom child of 30 leave rest starting 20 down with height 50.
  Rect rest = box;
  std::vector<TRLCustomControl*> clients;
  for (ui::Control* child : container.Controls()) {
    auto* part = dynamic_cast<TRLCustomControl*>(child);
    // Hidden children, and children that are not report components, neither print nor take a
    // strip.
    if (!part || !part->Visible) continue;
    const double w = part->Width, h = part->Height;
    // Unaligned children keep their own size, with Left and Top measured from the container's box.
    Rect r{box.x + part->Left, box.y + part->Top, w, h};
    switch (part->Align.get()) {
      case ui::TAlign::alTop:
        r = {rest.x, rest.y, rest.w, h};
        rest.y += h;
        rest.h -= h;
        break;
      case ui::TAlign::alBottom:
        r = {rest.x, rest.y + rest.h - h, rest.w, h};
        rest.h -= h;
        break;
      case ui::TAlign::alLeft:
        r = {rest.x, rest.y, w, rest.h};
        rest.x += w;
        rest.w -= w;
        break;
      case ui::TAlign::alRight:
        r = {rest.x + rest.w - w, rest.y, w, rest.h};
        rest.w -= w;
        break;
      // alClient children wait until every strip is taken, and then each of them gets the whole
      // remaining area, so several client children overlap.
      case ui::TAlign::alClient:
        clients.push_back(part);
        continue;
      default:
        break;
    }
    placed.emplace_back(part, r);
  }
  for (TRLCustomControl* part : clients) placed.emplace_back(part, rest);
  return placed;
}

// The drawing side: one cairo context on the PDF file or the page picture.
class Painter {
 public:
  // A PDF file of pages of widthPx by heightPx.
  Painter(const std::string& path, double widthPx, double heightPx)
      : surface_(cairo_pdf_surface_create(path.c_str(), widthPx * kPointsPerPixel,
                                          heightPx * kPointsPerPixel)) {
    // The check comes before any context is made; on failure the surface is destroyed and
    // ReportError thrown, and since the constructor never completes, the destructor does not run.
    failUnlessMade(path);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "ORVENTAPLISTO");
    // The PDF surface's unit is the point, so every pixel coordinate is scaled by 0.75.
    startDrawing(kPointsPerPixel);
  }
  // PNG pictures of the pages, "<pngStem>-<page>.png", scale times the
  // page's size; one picture surface is drawn, written and cleared for
  // each page in turn.
  Painter(const std::string& pngStem, double widthPx, double heightPx, double scale)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                            static_cast<int>(widthPx * scale + 0.5),
                                            static_cast<int>(heightPx * scale + 0.5))),
        pngStem_(pngStem) {
    // The error names the first page's file, because each page is written later under its own
    // name.
    failUnlessMade(pngStem + "-1.png");
    startDrawing(scale);
    // A new image surface starts with every pixel zero (black), so each page begins with a white
    // paint.
    clearPage();
  }
  // The caches are released first, then the layout, which was made from the context, then the
  // context, and the surface last.
  ~Painter() {
    for (auto& [key, font] : fonts_) pango_font_description_free(font);
    for (auto& [key, font] : glyphFonts_) cairo_scaled_font_destroy(font.font);
    for (auto& [key, picture] : pictures_)
      if (picture) cairo_surface_destroy(picture);
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // For a PDF, cairo_show_page begins the next page of the same file; for PNG output, each page is
  // written to its own file and the surface is cleared for the next.
  void endPage() {
    if (pngStem_.empty()) {
      cairo_show_page(cr_);
      return;
    }
    cairo_surface_flush(surface_);
    // Numbering starts at 1 (stem-1.png, stem-2.png, ...), the same names printToPngPages removes
    // on failure.
    const std::string path = pngStem_ + "-" + std::to_string(++pagesWritten_) + ".png";
    if (const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
        status != CAIRO_STATUS_SUCCESS)
      throw ReportError("A página do relatório não pôde ser escrita: " + path + " (" +
                        cairo_status_to_string(status) + ")");
    clearPage();
  }
  // Call it once, after the last endPage; a PDF is complete only after the surface is finished,
  // and write errors show up here.
  void finish() {
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
      throw ReportError(std::string("O arquivo do relatório não pôde ser escrito (") +
                        cairo_status_to_string(cairo_surface_status(surface_)) + ")");
  }

  // A band or panel with what it holds, then its borders.
  void drawContainer(TRLCustomControl& container, const Rect& box, base::Color fill) {
    // A container of zero height or width prints nothing, and none of its children either.
    if (box.h <= 0 || box.w <= 0) return;
    // A panel cuts what passes its edges (its height set small at run time
    // hides what it holds); a band's parts are placed inside it, and a
    // clip per printed row would cost the PDF dearly.
    const bool clip = dynamic_cast<TRLBand*>(&container) == nullptr;
    if (clip) {
      cairo_save(cr_);
      cairo_rectangle(cr_, box.x, box.y, box.w, box.h);
      cairo_clip(cr_);
    }
    // A fill passed in (the green bar of a detail row) wins over the container's own colour and is
    // painted even when the container is transparent.
    if (isColor(fill))
      fillRect(box, fill);
    else if (!container.Transparent && isColor(container.Color))
      fillRect(box, container.Color);
    // Children draw in the order placeChildren returns, each one over those drawn before it.
    for (auto& [part, r] : placeChildren(container, box)) drawPart(*part, r);
    // Glyphs queued by plain texts are shown here, while this container's clip still holds and
    // before its borders, so the borders lie over the text.
    showPendingGlyphs();
    if (clip) cairo_restore(cr_);
    // Borders are drawn after the clip is lifted, so the panel's own clip does not cut them.
    drawBorders(container.Borders, box);
  }

 private:
  void failUnlessMade(const std::string& path) {
    if (const cairo_status_t status = cairo_surface_status(surface_);
        status != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      throw ReportError("O arquivo do relatório não pôde ser criado: " + path + " (" +
                        cairo_status_to_string(status) + ")");
    }
  }
  // Drawing is in screen pixels; scale turns them into the surface's units.
  void startDrawing(double scale) {
    cr_ = cairo_create(surface_);
    // The scale is set once; every later coordinate is in pixels, and the pango layout made from
    // this context follows the same matrix.
    cairo_scale(cr_, scale, scale);
    layout_ = pango_cairo_create_layout(cr_);
  }
  void clearPage() {
    cairo_save(cr_);
    // The identity matrix makes the paint cover the whole surface whatever the scale; save and
    // restore keep the pixel scale for drawing.
    cairo_identity_matrix(cr_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  void drawPart(TRLCustomControl& part, const Rect& r) {
    if (auto* text = dynamic_cast<TRLCustomText*>(&part)) {
      // printText is reset from currentText before each print, so a handler's change lasts for
      // that one print only.
      text->printText = text->currentText();
      // runBeforePrint sets printIt true and then runs the handler; a false result leaves the
      // text, its fill and its borders all undrawn.
      if (!text->runBeforePrint()) return;
      drawText(*text, r);
      return;
    }
    // Other components run their handler before anything is drawn; a kind not matched below draws
    // nothing.
    if (!part.runBeforePrint()) return;
    if (auto* draw = dynamic_cast<TRLDraw*>(&part))
      drawShape(*draw, r);
    else if (auto* image = dynamic_cast<TRLImage*>(&part))
      drawImage(*image, r);
    else if (dynamic_cast<TRLPanel*>(&part))
      drawContainer(part, r, base::clNone);
  }

  void fillRect(const Rect& r, base::Color color) {
    setColor(cr_, color);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_fill(cr_);
  }

  // All the drawn sides go into one path, stroked once with a single colour and width.
  void drawBorders(const TRLBorders& b, const Rect& r) {
    if (!b.any()) return;
    setColor(cr_, isColor(b.Color) ? b.Color : 0);
    // A width below 1 is drawn as 1.
    cairo_set_line_width(cr_, std::max(1, b.Width));
    // Lines are inset by half their width so the stroke stays inside the box: with width 2 and a
    // box at x=10 that is 100 wide, the left line runs at x=11 and the right at x=109; top and
    // bottom lines span the full width.
    const double half = std::max(1, b.Width) / 2.0;
    const double left = r.x + half, top = r.y + half, right = r.x + r.w - half,
                 bottom = r.y + r.h - half;
    if (b.DrawTop) cairo_move_to(cr_, r.x, top), cairo_line_to(cr_, r.x + r.w, top);
    if (b.DrawBottom) cairo_move_to(cr_, r.x, bottom), cairo_line_to(cr_, r.x + r.w, bottom);
    if (b.DrawLeft) cairo_move_to(cr_, left, r.y), cairo_line_to(cr_, left, r.y + r.h);
    if (b.DrawRight) cairo_move_to(cr_, right, r.y), cairo_line_to(cr_, right, r.y + r.h);
    cairo_stroke(cr_);
  }

  // Descriptions are cached under keys such as "Arial|10b" for bold Arial 10, live as long as the
  // painter and are freed in its destructor.
  PangoFontDescription* fontOf(const ui::TFont& f) {
    const std::string& named = f.Name;
    std::string family = named.empty() ? std::string("Arial") : named;
    // A size of 0 or less prints as 10 points; an empty name prints as Arial.
    const int size = f.Size > 0 ? f.Size.get() : 10;
    std::string key =
        family + '|' + std::to_string(size) + (f.Bold ? "b" : "") + (f.Italic ? "i" : "");
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, f.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, f.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return fonts_.emplace(std::move(key), font).first->second;
  }

  void drawText(TRLCustomText& text, const Rect& r) {
    if (!text.Transparent && isColor(text.Color)) fillRect(r, text.Color);
    const std::string& shown = text.printText;
    // The plain path is tried first; when it takes the text, only the borders are left to draw.
    if (!shown.empty() && drawPlainText(text, r)) {
      drawBorders(text.Borders, r);
      return;
    }
    // An empty text draws nothing on either path, only its fill and borders.
    if (!shown.empty()) {
      pango_layout_set_font_description(layout_, fontOf(text.Font));
      pango_layout_set_text(layout_, shown.data(), static_cast<int>(shown.size()));
      const PangoAlignment align = text.Alignment == TRLTextAlign::taCenter ? PANGO_ALIGN_CENTER
                                   : text.Alignment == TRLTextAlign::taRightJustify
                                       ? PANGO_ALIGN_RIGHT
                                       : PANGO_ALIGN_LEFT;
      pango_layout_set_alignment(layout_, align);
      pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
      // A width of -1 turns wrapping off, so the wrap mode set above only matters when WordWrap
      // gives the layout the box's width.
      pango_layout_set_width(layout_, text.WordWrap ? static_cast<int>(r.w * PANGO_SCALE) : -1);
      PangoRectangle logical;
      pango_layout_get_pixel_extents(layout_, nullptr, &logical);
      double x = r.x;
      // With WordWrap, pango aligns within the box width; without it, x comes from the measured
      // width: a 60-pixel right-aligned text in a 100-pixel box starts 40 in, and an AutoSize text
      // wider than its box starts left of the box.
      if (!text.WordWrap) {
        if (align == PANGO_ALIGN_RIGHT)
          x = r.x + r.w - logical.width;
        else if (align == PANGO_ALIGN_CENTER)
          x = r.x + (r.w - logical.width) / 2;
      }
      // A fixed box cuts what passes its width; a single line taller than
      // the box (a big font in a box of the default height) shows whole.
      const bool clip =
          (!text.AutoSize && logical.width > r.w) || (text.WordWrap && logical.height > r.h);
      if (clip) {
        cairo_save(cr_);
        // With WordWrap the clip is the box itself; otherwise it is at least the text's height, so
        // only the width is cut.
        cairo_rectangle(cr_, r.x, r.y, r.w,
                        text.WordWrap ? r.h : std::max<double>(r.h, logical.height));
        cairo_clip(cr_);
      }
      setColor(cr_, isColor(text.Font.Color) ? text.Font.Color.get() : 0);
      cairo_move_to(cr_, x, r.y);
      pango_cairo_show_layout(cr_, layout_);
      // Underline is drawn by hand as a 1-pixel line along the bottom of the text's logical
      // extent.
      if (text.Font.Underline) {
        cairo_set_line_width(cr_, 1);
        cairo_move_to(cr_, x, r.y + logical.height - 1);
        cairo_rel_line_to(cr_, logical.width, 0);
        cairo_stroke(cr_);
      }
      if (clip) cairo_restore(cr_);
    }
    drawBorders(text.Borders, r);
  }

  void drawShape(const TRLDraw& draw, const Rect& r) {
    // With PenClear the pen is 0; otherwise it is at least 1.
    const double pen = draw.PenClear ? 0 : std::max(1, draw.PenWidth);
    cairo_set_line_width(cr_, std::max(pen, 1.0));
    switch (draw.DrawKind) {
      case TRLDrawKind::dkLine:
        // A line with a clear pen draws nothing at all, and its brush is never used.
        if (pen == 0) return;
        setColor(cr_, draw.PenColor);
        if (r.w >= r.h)
          cairo_move_to(cr_, r.x, r.y + r.h / 2), cairo_rel_line_to(cr_, r.w, 0);
        else
          cairo_move_to(cr_, r.x + r.w / 2, r.y), cairo_rel_line_to(cr_, 0, r.h);
        cairo_stroke(cr_);
        return;
      case TRLDrawKind::dkEllipse:
        cairo_save(cr_);
        cairo_translate(cr_, r.x + r.w / 2, r.y + r.h / 2);
        // The radii are shrunk by half the pen so the stroke stays inside the box, but never below
        // 0.5; the path is built in the scaled space, and the restore puts back the plain matrix,
        // so the pen width stays even all round.
        cairo_scale(cr_, std::max(r.w / 2 - pen / 2, 0.5), std::max(r.h / 2 - pen / 2, 0.5));
        cairo_arc(cr_, 0, 0, 1, 0, 2 * G_PI);
        cairo_restore(cr_);
        break;
      case TRLDrawKind::dkRectangle:
        // The rectangle is inset by half the pen: with pen 2, a box at 0,0 of 50×20 gives a path
        // at 1,1 of 48×18.
        cairo_rectangle(cr_, r.x + pen / 2, r.y + pen / 2, r.w - pen, r.h - pen);
        break;
    }
    if (!draw.BrushClear && isColor(draw.BrushColor)) {
      setColor(cr_, draw.BrushColor);
      // cairo_fill_preserve keeps the path alive for the stroke that follows.
      if (pen > 0)
        cairo_fill_preserve(cr_);
      else
        cairo_fill(cr_);
    }
    if (pen > 0) {
      setColor(cr_, draw.PenColor);
      cairo_stroke(cr_);
    }
    // Drops any path left when neither the fill nor the stroke used it up, such as a clear brush
    // with no pen.
    cairo_new_path(cr_);
  }

  // Pictures are cached by full path, including failed reads (null), so a missing file is not read
  // again for every row.
  cairo_surface_t* pictureOf(const std::string& path) {
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    // A missing or unreadable picture leaves its place empty.
    return pictures_.emplace(path, readPicture(path)).first->second;
  }

  void drawImage(const TRLImage& image, const Rect& r) {
    if (image.PictureFile.empty()) return;
    const TRLReport* owner = image.report();
    std::filesystem::path file(image.PictureFile);
    // Absolute paths are used as they stand; relative ones are joined to the report's
    // PictureFolder when it has one.
    if (file.is_relative() && owner && !owner->PictureFolder.empty())
      file = std::filesystem::path(owner->PictureFolder) / file;
    cairo_surface_t* picture = pictureOf(file.string());
    if (!picture) return;
    const double pw = cairo_image_surface_get_width(picture);
    const double ph = cairo_image_surface_get_height(picture);
    if (pw <= 0 || ph <= 0) return;
    double sx = 1, sy = 1;
    if (image.Stretch) {
      // Stretch scales the picture to the box; Proportional uses the smaller factor for both axes,
      // so a 400×200 picture in a 100×100 box gets 0.25 and prints 100×50.
      sx = r.w / pw;
      sy = r.h / ph;
      if (image.Proportional) sx = sy = std::min(sx, sy);
    } else if (image.Proportional && (pw > r.w || ph > r.h)) {
      sx = sy = std::min(r.w / pw, r.h / ph);
    }
    double x = r.x, y = r.y;
    if (image.Center) {
      // When the picture is larger than the box, the offset goes negative, and the clip below cuts
      // the overflow evenly on both sides.
      x += (r.w - pw * sx) / 2;
      y += (r.h - ph * sy) / 2;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_clip(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, sx, sy);
    // The source is set after the translate and scale, so picture pixels map through both.
    cairo_set_source_surface(cr_, picture, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  // ---- the plain-text path ----
  // Most report texts are one line of Latin letters, digits and signs: their
  // glyphs come straight from the font's character map, without shaping,
  // and a band's glyphs of one font and colour go to the PDF in one run.
  // Anything else (other scripts, wrapping, underline, a text wider than
  // its fixed box) takes pango's path.
  struct GlyphFont {
    cairo_scaled_font_t* font = nullptr;
    double ascent = 0;
  };
  struct GlyphRun {
    cairo_scaled_font_t* font;
    base::Color color;
    std::vector<cairo_glyph_t> glyphs;
  };

  // Works on UTF-8 bytes: lead bytes below 0xD6 and all continuation bytes (0x80–0xBF) pass, so é
  // (0xC3 0xA9) counts as plain.
  static bool isPlain(std::string_view text) {
    // Every code point below U+0590: Latin, Greek, Cyrillic and signs.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0xD6; });
  }

  // Kept apart from fontOf's cache, with the same key form; each scaled font is made against the
  // current matrix, so it belongs to this painter's scale.
  GlyphFont& glyphFontOf(const ui::TFont& f) {
    const std::string& named = f.Name;
    const std::string family = named.empty() ? std::string("Arial") : named;
    const int size = f.Size > 0 ? f.Size.get() : 10;
    std::string key =
        family + '|' + std::to_string(size) + (f.Bold ? "b" : "") + (f.Italic ? "i" : "");
    auto it = glyphFonts_.find(key);
    if (it != glyphFonts_.end()) return it->second;
    cairo_font_face_t* face = cairo_toy_font_face_create(
        family.c_str(), f.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        f.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t fontMatrix, ctm;
    // The font matrix is in pixels because drawing is: 10 points becomes about 13.33 pixels.
    const double pixels = size * 96.0 / 72.0;
    cairo_matrix_init_scale(&fontMatrix, pixels, pixels);
    cairo_get_matrix(cr_, &ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    // Metric hinting is off, so advances are not rounded to device pixels and a text's width does
    // not depend on the output's scale.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    GlyphFont made;
    made.font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(made.font, &extents);
    // The ascent is kept because glyphs are placed by their baseline, while a box's y is its top.
    made.ascent = extents.ascent;
    return glyphFonts_.emplace(std::move(key), made).first->second;
  }

  // False when the text must take pango's path.
  bool drawPlainText(const TRLCustomText& text, const Rect& r) {
    const std::string& shown = text.printText;
    if (text.WordWrap || text.Font.Underline || !isPlain(shown)) return false;
    GlyphFont& font = glyphFontOf(text.Font);
    // A font that could not be made sends the text to pango's path.
    if (cairo_scaled_font_status(font.font) != CAIRO_STATUS_SUCCESS) return false;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Glyphs are laid out along one line from origin 0,0; the box offset is added when they are
    // queued.
    if (cairo_scaled_font_text_to_glyphs(font.font, 0, 0, shown.data(),
                                         static_cast<int>(shown.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
      return false;
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font.font, glyphs, count, &extents);
    const double width = extents.x_advance;
    // A fixed box too narrow for the text goes to pango's path, which clips; the glyph array is
    // freed first.
    if (!text.AutoSize && width > r.w) {
      cairo_glyph_free(glyphs);
      return false;
    }
    double x = r.x;
    if (text.Alignment == TRLTextAlign::taRightJustify)
      x = r.x + r.w - width;
    else if (text.Alignment == TRLTextAlign::taCenter)
      x = r.x + (r.w - width) / 2;
    const base::Color color = isColor(text.Font.Color) ? text.Font.Color.get() : 0;
    GlyphRun* run = nullptr;
    // There is one pending run per font and colour, so every text of that pair in the container
    // goes out in a single cairo_show_glyphs call.
    for (GlyphRun& pending : pending_)
      if (pending.font == font.font && pending.color == color) run = &pending;
    if (!run) run = &pending_.emplace_back(GlyphRun{font.font, color, {}});
    for (int i = 0; i < count; ++i)
      run->glyphs.push_back({glyphs[i].index, glyphs[i].x + x, glyphs[i].y + r.y + font.ascent});
    cairo_glyph_free(glyphs);
    return true;
  }

  // Runs stay in pending_ with their glyphs cleared and are reused by later containers; their
  // fonts are owned by glyphFonts_.
  void showPendingGlyphs() {
    for (GlyphRun& run : pending_) {
      if (run.glyphs.empty()) continue;
      cairo_set_scaled_font(cr_, run.font);
      setColor(cr_, run.color);
      cairo_show_glyphs(cr_, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
      run.glyphs.clear();
    }
  }

  std::map<std::string, GlyphFont> glyphFonts_;
  std::vector<GlyphRun> pending_;

  cairo_surface_t* surface_;
  std::string pngStem_;  // empty for a PDF
  int pagesWritten_ = 0;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
  std::map<std::string, PangoFontDescription*> fonts_;
  std::map<std::string, cairo_surface_t*> pictures_;
};

// The walk over pages, bands and rows, with or without a painter.
class BandWalk {
 public:
  explicit BandWalk(TRLReport& report) : report_(report) {
    const bool landscape = report.Orientation == TRLOrientation::poLandscape;
    const double a = report.PaperWidthMM, b = report.PaperHeightMM;
    // Landscape takes the longer paper side as width whichever field holds it: 210×297 in
    // landscape is 297 mm, about 1122.5 pixels wide.
    pageW_ = (landscape ? std::max(a, b) : std::min(a, b)) * kPixelsPerMM;
    pageH_ = (landscape ? std::min(a, b) : std::max(a, b)) * kPixelsPerMM;
    left_ = report.LeftMarginMM * kPixelsPerMM;
    top_ = report.TopMarginMM * kPixelsPerMM;
    // width_ is the span between the margins; bottom_ is the y at which the footers must end.
    width_ = pageW_ - left_ - report.RightMarginMM * kPixelsPerMM;
    bottom_ = pageH_ - report.BottomMarginMM * kPixelsPerMM;
    // Only direct children that are bands take part, each kind printing in Controls() order.
    for (ui::Control* child : report.Controls())
      if (auto* band = dynamic_cast<TRLBand*>(child)) bands_.push_back(band);
  }

  double pageWidth() const { return pageW_; }
  double pageHeight() const { return pageH_; }

  // Called twice, once without a painter to count pages and once with one to draw; each run
  // restarts the page count and rewinds the data set, so before-print handlers run in both passes.
  PrintFacts run(Painter* painter) {
    painter_ = painter;
    PrintFacts facts;
    report_.pageNumber = 0;
    data::DataSet* rows = report_.dataSet();
    // Without an active data set, the detail bands print once, as row 0.
    const bool hasRows = rows && rows->Active();
    if (hasRows) rows->First();
    startPage();
    long long row = 0;
    if (hasRows) {
      // Rows count from 0, so with GreenBarPrint rows 1, 3, 5 … are shaded.
      for (; !rows->Eof(); rows->Next(), ++row) printDetails(row);
    } else {
      printDetails(0);
    }
    facts.rows = row;
    for (TRLBand* band : bands_)
      if (band->BandType == TRLBandType::btSummary) printFlowing(*band, base::clNone);
    finishPage();
    // The data set is rewound afterwards, so the next pass and the caller find the first row
    // current.
    if (hasRows) rows->First();
    facts.pages = report_.pageNumber;
    return facts;
  }

 private:
  // Visible is checked first so a hidden band's handler never runs; the handler may change Height
  // before the height check, and it runs on every call.
  bool shows(TRLBand& band) { return band.Visible && band.runBeforePrint() && band.Height > 0; }

  double footerHeight() const {
    double h = 0;
    for (TRLBand* band : bands_)
      if (band->BandType == TRLBandType::btFooter && band->Visible) h += band->Height;
    return h;
  }

  void place(TRLBand& band, double y, base::Color fill) {
    // In the layout pass nothing is drawn; only the y positions move.
    if (painter_) painter_->drawContainer(band, Rect{left_, y, width_, double(band.Height)}, fill);
  }

  void startPage() {
    ++report_.pageNumber;
    y_ = top_;
    for (TRLBand* band : bands_) {
      const TRLBandType type = band->BandType;
      const bool top = type == TRLBandType::btHeader || type == TRLBandType::btColumnHeader ||
                       (type == TRLBandType::btTitle && report_.pageNumber == 1);
      if (!top || !shows(*band)) continue;
      place(*band, y_, base::clNone);
      y_ += band->Height;
    }
    // pageTop_ marks where flowing bands begin, which is how printFlowing tells an empty page.
    pageTop_ = y_;
  }

  void finishPage() {
    // Footers stack upward from the bottom margin: footers of 20 and 30 with bottom_ at 1084 start
    // at 1034 and end at 1084.
    double y = bottom_ - footerHeight();
    for (TRLBand* band : bands_) {
      if (band->BandType != TRLBandType::btFooter || !shows(*band)) continue;
      place(*band, y, base::clNone);
      y += band->Height;
    }
    if (painter_) painter_->endPage();
  }

  // A band that goes where the last one ended, on a new page when it does
  // not fit (unless the page holds nothing else yet).
  void printFlowing(TRLBand& band, base::Color fill) {
    if (!shows(band)) return;
    // A band that overflows moves to a new page only if something is already on this one, so a
    // band taller than the page still prints once rather than paging forever.
    if (y_ + band.Height > bottom_ - footerHeight() && y_ > pageTop_) {
      finishPage();
      startPage();
    }
    place(band, y_, fill);
    y_ += band.Height;
  }

  void printDetails(long long row) {
    for (TRLBand* band : bands_) {
      if (band->BandType != TRLBandType::btDetail) continue;
      // Shading follows the data row, not the count of printed bands.
      const bool shaded = band->GreenBarPrint && row % 2 == 1;
      printFlowing(*band, shaded ? band->GreenBarColor : base::clNone);
    }
  }

  TRLReport& report_;
  std::vector<TRLBand*> bands_;
  Painter* painter_ = nullptr;
  double pageW_ = 0, pageH_ = 0, left_ = 0, top_ = 0, width_ = 0, bottom_ = 0;
  double y_ = 0, pageTop_ = 0;
};

}  // namespace

namespace {

// The layout pass finds the page count (the "last page number" texts need
// it), then the drawing pass paints; what the failed drawing left is
// removed.
template <class MakePainter, class Remove>
PrintFacts printWith(TRLReport& report, const MakePainter& makePainter, const Remove& remove) {
  BandWalk walk(report);
  // printedAt is set once, so both passes show the same date and time.
  report.printedAt = ui::nowDateTime();
  report.lastPageNumber = 0;
  // lastPageNumber is 0 during the layout pass, so last-page texts print 0 there; it holds the
  // counted pages before the drawing pass.
  report.lastPageNumber = walk.run(nullptr).pages;
  try {
    // The painter is made after the layout pass because the page size comes from the walk; a
    // failure to make it also runs remove.
    std::unique_ptr<Painter> painter = makePainter(walk.pageWidth(), walk.pageHeight());
    PrintFacts facts = walk.run(painter.get());
    painter->finish();
    return facts;
  } catch (...) {
    // remove receives the counted page count, so the PNG cleanup knows which file names to delete.
    remove(report.lastPageNumber);
    throw;
  }
}

}  // namespace

PrintFacts printToPdf(TRLReport& report, const std::string& path) {
  return printWith(
      report, [&](double w, double h) { return std::make_unique<Painter>(path, w, h); },
      [&](int) {
        // Removal errors are ignored, so the first exception is the one rethrown.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
      });
}

PrintFacts printToPngPages(TRLReport& report, const std::string& stem, double scale) {
  return printWith(
      report, [&](double w, double h) { return std::make_unique<Painter>(stem, w, h, scale); },
      [&](int pages) {
        std::error_code ignored;
        // Every page the layout pass counted is removed, whether or not the drawing pass reached
        // it.
        for (int page = 1; page <= pages; ++page)
          std::filesystem::remove(stem + "-" + std::to_string(page) + ".png", ignored);
      });
}

}  // namespace report
