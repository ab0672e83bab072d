/*
 * Implements the translation editor form. Its class is registered with each event handler bound by
 * name, and its controls are looked up by name on every use, with an exception when one is
 * missing. Creation renders and translates the form and fills the language list.
 * ov_RefreshFormList then lists the chosen language's .ini files and calls
 * ov_RefreshTranslateItems, which fills the grid with a title row per section and one row per
 * entry, keeping each row's section and key in two zero-width columns. Choosing a row copies its
 * value into the memo and sets rowChosen_, which saving needs before it writes the memo back to
 * the file and the row.
 */
#include "toolkit/TranslationEditor.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/Configuration.h"
#include "core/GenericModalForm.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "platform/ui/StringGrid.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/LayoutEntry.h"

void registerTranslationEditorForm();

namespace toolkit {

namespace {

// Cuts to count code points rather than bytes, so a multi-byte character is not split: "é" counts
// as one.
std::string firstChars(std::string_view text, size_t count) {
  const std::u32string wide = base::toU32(text);
  return wide.size() <= count ? std::string(text) : base::toUtf8(wide.substr(0, count));
}

// The name a grid row shows for an entry: the key after its first "." (the
// form class), without the section's name after a ".".
std::string shownName(const std::string& key, std::string_view section) {
  // Key "Form1.Label1.Caption" in section "Caption" shows as "Label1". A key with no dot is used
  // whole, and the name is cut to 200 characters before the section is removed.
  const size_t dot = key.find('.');
  std::string name = firstChars(dot == std::string::npos ? key : key.substr(dot + 1), 200);
  return core::replaceAll(name, "." + std::string(section), "");
}

// Without a main module there is no access.
bool mayEdit() {
  const core::Tmm* m = core::mm();
  return m && m->varB_SettingsAccess;
}

// Uses the main module's width when it is above 0, else the session's, else 0; screenHeight does
// the same for heights.
int screenWidth(const ui::Session* s) {
  const core::Tmm* m = core::mm();
  if (m && m->varI_ScreenWidth > 0) return m->varI_ScreenWidth;
  return s ? s->screenWidth() : 0;
}

int screenHeight(const ui::Session* s) {
  const core::Tmm* m = core::mm();
  if (m && m->varI_ScreenHeight > 0) return m->varI_ScreenHeight;
  return s ? s->screenHeight() : 0;
}

}  // namespace

const ui::ClassInfo& TfrmTranslate::staticClassInfo() {
  using T = TfrmTranslate;
  // Built on the first call and kept; each handler string is the name the class info maps to the
  // method beside it.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmTranslate", &ui::Form::staticClassInfo())
          .definition("toolkit/TranslationEditor.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("cbLanguageChange", &T::cbLanguageChange)
          .handler("cbFormChange", &T::cbFormChange)
          .handler("sgPropsSelectCell", &T::sgPropsSelectCell)
          .handler("btnSaveClick", &T::btnSaveClick)
          .handler("bntCancelClick", &T::bntCancelClick)
          .handler("btnExitClick", &T::btnExitClick)
          .build();
  return info;
}

void registerTranslationEditor() {
  ::registerTranslationEditorForm();
  ui::RegisterClass(TfrmTranslate::staticClassInfo());
}

TfrmTranslate* frmTranslate() {
  // A refused session gets null and a log line, and no editor is made.
  if (!mayEdit()) {
    base::logLine(">>> frmTranslate: refused: the session may not open the settings");
    return nullptr;
  }
  return core::sessionDialog<TfrmTranslate>();
}

// A missing control, or one of another type, throws logic_error naming it instead of returning
// null.
template <class T>
static T& part(const ui::Component& form, const char* name) {
  auto* found = dynamic_cast<T*>(form.FindComponent(name));
  if (!found) throw std::logic_error(std::string("TfrmTranslate has no ") + name);
  return *found;
}

ui::ComboBox& TfrmTranslate::cbLanguage() const {
  return part<ui::ComboBox>(*this, "cbLanguage");
}
ui::ComboBox& TfrmTranslate::cbForm() const {
  return part<ui::ComboBox>(*this, "cbForm");
}
ui::StringGrid& TfrmTranslate::sgProps() const {
  return part<ui::StringGrid>(*this, "sgProps");
}
ui::Memo& TfrmTranslate::mmContent() const {
  return part<ui::Memo>(*this, "mmContent");
}

void TfrmTranslate::UniFormCreate(ui::Component*) {
  // Access is checked at creation as well as in frmTranslate; without it, creation throws.
  if (!mayEdit()) throw std::runtime_error("The translation editor needs the settings access");
  const core::Tmm* m = core::mm();
  ov_RenderLayout(this, true, true, true, true, true);
  const std::string language = m ? m->CONFIG_LANGUAGE : std::string();
  // Translated into the main module's language, or with an empty language when there is no main
  // module.
  ov_Translate(this, nullptr, "", language);

  // Each language's flag icon and code (the list draws its items as HTML).
  ui::ComboBox& languages = cbLanguage();
  languages.Items.clear();
  int position = 0;
  for (size_t i = 0; i < core::ARRAY_LANGUAGES.size(); ++i) {
    languages.Items.push_back("<a><span class=\"flag-icon flag-icon-" +
                              std::string(core::ARRAY_LANGUAGES_FLAGS[i]) + "\"></span> " +
                              std::string(core::ARRAY_LANGUAGES[i]) + "</a>");
    // position is one-based, so 0 means the current language is not in the list: ItemIndex then
    // becomes -1 and Text is empty.
    if (core::ARRAY_LANGUAGES[i] == language) position = static_cast<int>(i) + 1;
  }
  languages.ItemIndex = position - 1;
  // Items are HTML, so Text is stripped of its tags to hold the code that chosenFile uses as the
  // folder name.
  languages.Text = position > 0 ? core::ov_StripHtmlTags(languages.Items[position - 1]) : "";
  ov_RefreshFormList();

  ui::StringGrid& grid = sgProps();
  // Columns 2 and 3 hold each row's section and key for saving; a width of 0 hides them.
  grid.ColWidths(0) = 150;
  grid.ColWidths(1) = 205;
  grid.ColWidths(2) = 0;
  grid.ColWidths(3) = 0;
  // Again over the translated captions: icons and classes follow them.
  if (core::tdm_ov* dm = core::dm_ov()) {
    dm->ov_RenderControls(this, nullptr);
    dm->ov_BootStrapRender(this, false, nullptr);
    dm->ov_AdjustEditColors(this);
  }
  // Placed beyond the right edge so that it is out of view until UniFormShow slides it in.
  Left = screenWidth(session()) + 600;
}

void TfrmTranslate::UniFormShow(ui::Component*) {
  const int height = screenHeight(session());
  // Uses the full screen height when it is known.
  if (height > 0) Height = height;
  Top = 0;
  // Docked at the right edge, sliding in from beyond it.
  Left = std::max(0, screenWidth(session()) - Width);
  if (ui::Session* s = session()) s->addScript(ov_SlideFormScript(*this, true, ""));
}

void TfrmTranslate::UniFormReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

void TfrmTranslate::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  // 27 is the Escape key. The handler sets the main module's answer to no before closing.
  if (args.key != 27) return;
  if (core::Tmm* m = core::mm()) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
  ModalResult = ui::mrNone;
  Close();
}

void TfrmTranslate::cbLanguageChange(ui::Component*) {
  ui::ComboBox& languages = cbLanguage();
  // An empty choice leaves the lists as they are; otherwise the chosen item's HTML is stripped
  // down to the language code.
  if (languages.Text.empty()) return;
  languages.Text = core::ov_StripHtmlTags(languages.Text);
  ov_RefreshFormList();
}

void TfrmTranslate::cbFormChange(ui::Component*) {
  if (!cbForm().Text.empty() && !cbLanguage().Text.empty()) ov_RefreshTranslateItems();
}

void TfrmTranslate::sgPropsSelectCell(ui::Component*) {
  ui::StringGrid& grid = sgProps();
  const int row = grid.Row;
  // Rows outside the grid are ignored; the chosen row is kept in Tag for btnSaveClick.
  if (row < 0 || row >= grid.RowCount) return;
  mmContent().Text = grid.Cells(1, row);
  grid.Tag = row;
  rowChosen_ = true;
}

void TfrmTranslate::ov_RefreshFormList() {
  const std::string& language = cbLanguage().Text;
  ui::ComboBox& screens = cbForm();
  screens.Items.clear();
  screens.ItemIndex = -1;
  screens.Text.clear();
  const std::string folder = translationFolder();
  // Only a language code (or none: the files directly in translate/) names
  // the folder listed.
  if (!folder.empty() && (language.empty() || core::isLanguageCode(language))) {
    std::error_code error;
    // With the error_code form, a missing or unreadable folder lists nothing instead of throwing.
    // Only regular files ending in .ini count, listed by name without extension and sorted.
    for (const auto& entry : std::filesystem::directory_iterator(folder + language, error)) {
      if (entry.path().extension() == ".ini" && entry.is_regular_file(error))
        screens.Items.push_back(entry.path().stem().string());
    }
    auto& names = screens.Items.edit();
    std::sort(names.begin(), names.end());
  }
  if (!screens.Items.empty()) {
    screens.ItemIndex = 0;
    screens.Text = screens.Items[0];
  }
  // Runs even when no screen is listed, so the grid is emptied.
  ov_RefreshTranslateItems();
}

std::string TfrmTranslate::chosenFile() const {
  const std::string& language = cbLanguage().Text;
  const ui::ComboBox& screens = cbForm();
  const std::string folder = translationFolder();
  // Typed text that is not a listed screen, or a language that is not a code, gives "", so the
  // path only names a file the list offered. The screen name is lower-cased: language L and screen
  // "Main" give folder + L + "/main.ini".
  if (folder.empty() || (!language.empty() && !core::isLanguageCode(language)) ||
      std::find(screens.Items.begin(), screens.Items.end(), screens.Text) == screens.Items.end())
    return {};
  return folder + language + "/" + base::asciiLower(screens.Text) + ".ini";
}

void TfrmTranslate::ov_RefreshTranslateItems() {
  const std::string path = chosenFile();
  const base::IniFile file(path.empty() ? std::filesystem::path() : std::filesystem::path(path));

  struct Row {
    std::string shown, value, section, key;
  };
  std::vector<Row> rows;
  for (std::string_view section : kTranslationSections) {
    const auto entries = file.readSectionValues(section);
    if (entries.empty()) continue;
    // A blank row separates sections, and an upper-case title row with empty section and key heads
    // each one. Section A with two entries and section B with one give six rows: "A", two entries,
    // a blank, "B", one entry.
    if (!rows.empty()) rows.push_back({});
    rows.push_back({base::asciiUpper(section), "", "", ""});
    for (const auto& [key, value] : entries)
      rows.push_back({shownName(key, section), firstChars(value, 2000), std::string(section), key});
  }

  ui::StringGrid& grid = sgProps();
  grid.BeginUpdate();
  // EndUpdate runs when resume goes out of scope, even if filling the grid throws.
  struct Resume {
    ui::StringGrid& grid;
    ~Resume() { grid.EndUpdate(); }
  } resume{grid};
  grid.RowCount = static_cast<int>(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r);
    grid.Cells(0, row) = rows[r].shown;
    grid.Cells(1, row) = rows[r].value;
    grid.Cells(2, row) = rows[r].section;
    grid.Cells(3, row) = rows[r].key;
  }
  // A refill makes the remembered row meaningless, so saving waits for a new selection.
  rowChosen_ = false;
}

void TfrmTranslate::btnSaveClick(ui::Component*) {
  ui::StringGrid& grid = sgProps();
  const int row = static_cast<int>(grid.Tag);
  const std::string path = chosenFile();
  core::tdm_ov* dm = core::dm_ov();
  // Only an entry row chosen since the grid was filled names what to write:
  // a title or separator row names nothing, and after a refill the
  // remembered row may be any other entry.
  if (!mayEdit() || cbLanguage().Text.empty() || path.empty() || !rowChosen_ || row < 0 ||
      row >= grid.RowCount || grid.Cells(2, row).empty() || grid.Cells(3, row).empty()) {
    if (dm) dm->ov_ShowSweetAlertWarning("Choose a language, a screen and an entry first.");
    return;
  }
  // Line breaks are removed so that the value stays on one ini line; the grid row then shows the
  // saved text.
  const std::string text = core::RemoveLineBreaks(mmContent().Text);
  grid.Cells(1, row) = text;
  base::IniFile(path).writeString(grid.Cells(2, row), grid.Cells(3, row), text);
  mmContent().Text.clear();
}

void TfrmTranslate::bntCancelClick(ui::Component*) {
  // Only the memo is cleared; the file and the grid keep their values.
  mmContent().Text.clear();
}

void TfrmTranslate::btnExitClick(ui::Component*) {
  // Sets the same answer flags as Esc, but the form slides out instead of closing at once.
  if (core::Tmm* m = core::mm()) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
  ModalResult = ui::mrNone;
  ov_SlideOutAndClose(*this);
}

}  // namespace toolkit
