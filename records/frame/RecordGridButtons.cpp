// The action buttons a grid query's [[grid-btn:...]] tokens put into every
// row: one computed HTML column of buttons. The markup stands inside an SQL
// string literal, so its single quotes are doubled.
#include <array>

#include "platform/base/Text.h"
#include "records/query/RecordSql.h"
#include "toolkit/HintDirectives.h"

namespace records {
namespace {

// A token runs from this text to the next "]]", for example "[[grid-btn:edit|cls:Foo]]".
constexpr std::string_view kToken = "[[grid-btn:";
// How far a token's closing brackets may stand from its start.
constexpr size_t kTokenWindow = 2000;
// This opens the quoted column expression. Its 99px minimum width is rewritten at the end when the
// last token made a button.
constexpr std::string_view kColumnStart =
    "( '<div style=\"min-width:99px;text-align:right; margin-bottom: 4px;padding-right:8px;\"> ";
constexpr std::string_view kColumnEnd = " </div>' ) as ovAction_Actions ";

// The screen's pop-up menu: its row button says it opens a menu.
constexpr std::string_view kOptionsMenu = "popMenuOptions";

// target is the handler name sent back on click, cls and clsNoBg are the class with and without
// background, and icon is a "prefix-name" icon text.
struct NamedButton {
  std::string_view name, target, cls, clsNoBg, icon;
};
constexpr std::array<NamedButton, 4> kNamed = {{
    {"new", "btnNewReg", "ButtonBlue", "ButtonBlueNoBg", "fas-plus"},
    {"edit", "btnEditReg", "ButtonGreen", "ButtonGreenNoBg", "fas-pencil-alt"},
    {"delete", "btnDeleteReg", "ButtonRed", "ButtonRedNoBg", "fas-trash-alt"},
    {"options", kOptionsMenu, "ButtonGray", "ButtonGrayNoBg", "fas-bars"},
}};

// Doubling each single quote keeps the text valid inside the surrounding SQL string literal.
std::string sqlLiteralText(std::string_view text) {
  return ov_ReplaceAll(std::string(text), "'", "''");
}

// "fas-print" gives "fas fa-print".
std::string iconClasses(std::string_view icon) {
  // Only the first dash splits the text, and at most 20 characters follow it. For example,
  // "fas-trash-alt" gives "fas fa-trash-alt". Text with no dash is used unchanged.
  const size_t dash = icon.find('-');
  if (dash == std::string_view::npos) return std::string(icon);
  return std::string(icon.substr(0, dash)) + " fa-" + std::string(icon.substr(dash + 1, 20));
}

// The target plus the token's index, for example "btnEditReg2", forms the button's name, its id
// and the "line" value sent with the click. Named buttons get an empty caption, so they show only
// the icon.
std::string markup(std::string_view target, std::string_view grid, std::string_view form, int i,
                   std::string_view classText, std::string_view icons, std::string_view caption) {
  const std::string b = sqlLiteralText(target);
  const std::string n = b + std::to_string(i);
  return std::string(
             "   <button onclick=\"ajaxRequest( MainForm.htmlFrame, ''_actionCol'' ,  "
             "[''btn=") +
         b + "''," + "''grid=" + std::string(grid) + "''," + "''line=" + n + "''," +
         "''form=" + std::string(form) + "'' " + "] );\"" + "     name=\"ov-actbtn-" + n + "\"" +
         "     id=\"ov-actbtnid-" + n + "\" type=\"button\" " +
         (target == kOptionsMenu ? "aria-haspopup=\"menu\" " : "") + "     class=\"" +
         std::string(classText) + " " + std::string(icons) + "\">" + sqlLiteralText(caption) +
         "   </button>";
}

}  // namespace

TOVGridButtons ov_ExpandGridButtons(std::string sql, std::string_view grid, std::string_view form,
                                    bool noBackground) {
  TOVGridButtons out;
  // "edo" is shorthand for three tokens, which are expanded before the scan.
  sql = ov_ReplaceAll(std::move(sql), "[[grid-btn:edo]]",
                      "[[grid-btn:edit]] [[grid-btn:delete]] [[grid-btn:options]] ");
  size_t lastEnd = 0;  // just after the last token's markup
  // Each pass searches from the start again, because every earlier token has already been replaced
  // by markup.
  for (size_t at = sql.find(kToken); at != std::string::npos; at = sql.find(kToken)) {
    const size_t close = sql.find("]]", at);
    // A missing "]]", or one more than kTokenWindow characters away, rejects the whole query.
    if (close == std::string::npos || close - at > kTokenWindow)
      throw TOVTemplateError("A [[grid-btn: token of the grid query is not closed.");
    const std::string token = sql.substr(at, close + 2 - at);
    const std::string inner = token.substr(kToken.size(), token.size() - kToken.size() - 2);
    // The name is the text before the first "|", trimmed. For example, "edit|cls:X" gives "edit",
    // with cls taken from the remainder.
    const std::string name = base::trim(std::string_view(inner).substr(0, inner.find('|')));
    const std::string cls = toolkit::ov_GetHintProperty("cls:", inner);
    const std::string ico = toolkit::ov_GetHintProperty("ico:", inner);

    out.lastMadeButton = false;
    std::string target, classText, icon, caption;
    for (const NamedButton& b : kNamed) {
      if (b.name != name) continue;
      target = b.target;
      classText = cls.empty() ? (noBackground ? b.clsNoBg : b.cls) : cls;
      icon = ico.empty() ? std::string(b.icon) : ico;
    }
    // An unknown name becomes a custom button whose target and caption are that name. An empty
    // name makes no button, but its token still counts and is removed.
    if (target.empty() && !name.empty()) {
      target = caption = name;
      classText = cls.empty() ? (noBackground ? "ButtonBlueNoBg" : "ButtonBlue") : cls;
      icon = ico.empty() ? "fas-bars" : ico;
    }
    ++out.tokens;
    std::string made;
    if (!target.empty()) {
      out.lastMadeButton = true;
      // The index is the 1-based count of tokens so far, including any that made no button.
      made =
          markup(target, grid, form, out.tokens,
                 "btn " + classText + " btn-sm ov-btn-action-padding", iconClasses(icon), caption);
    }
    // The first token's replacement also opens the column.
    if (out.tokens == 1) made = std::string(kColumnStart) + made;
    // Every copy of this exact token text is replaced at once, each copy with the markup numbered
    // for this one.
    sql = ov_ReplaceAll(std::move(sql), token, made);
    // Later tokens stand further on, so this place stays put.
    lastEnd = at + made.size();
  }
  if (out.tokens == 0) {
    out.sql = std::move(sql);
    return out;
  }
  // The column is closed right after the last token's markup.
  sql.insert(lastEnd, kColumnEnd);
  // The width is 33px per token. For example, four tokens give "min-width:132px;". If the last
  // token made no button, 99px stays.
  if (out.lastMadeButton)
    sql = ov_ReplaceAll(std::move(sql), "min-width:99px;",
                        "min-width:" + std::to_string(33 * out.tokens) + "px;");
  out.sql = std::move(sql);
  return out;
}

}  // namespace records
