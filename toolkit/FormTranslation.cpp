/*
 * Translates the texts of the components a screen owns from that screen's INI file, keyed by
 * "<FormClass>.<component name>". installFormTranslation hands core's dialogs a callback into
 * ov_Translate. ov_Translate first makes sure each language folder exists, then resolves the file
 * for the requested language. Without a usable file, only grid directives are rewritten, with
 * their column names, so grid titles do not show the raw directive. With a file, each marked
 * component goes through translateComponent: first grid or lookup-filter directives in its hint,
 * then the plain properties, then its items, each read with the current text as the fallback.
 */
#include "toolkit/FormTranslation.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "core/Configuration.h"
#include "core/GenericModalForm.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/TreeMenu.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {

namespace {

// Both grid markers contain ":translate(", which is what sends a hint to translateGridDirectives.
constexpr std::string_view kTitleMarker = "title:translate(";
constexpr std::string_view kHeaderMarker = "grid-header:translate(";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The normalized hint decides: a component without one of these three marker forms is skipped by
// the file-based walk.
bool isMarked(std::string_view hint) {
  return ov_PosHintProperty("translate:", hint) > 0 || contains(hint, ":translate(") ||
         contains(hint, "<translate>");
}

// Turns any property value into text, so an untranslated key keeps whatever the component shows
// now.
std::string stringProperty(const ui::Component& c, std::string_view name) {
  std::string value;
  ui::propToString(c.getProperty(name), value);
  return value;
}

// The text between a marker at position at and the next ")".
std::string markerArgument(std::string_view text, size_t at, std::string_view marker) {
  // Without a closing ")" the argument runs to the end of the text. Example:
  // "title:translate(Name) x" with at 0 gives start 16, close 20, "Name".
  const size_t start = at + marker.size();
  const size_t close = text.find(')', start);
  return std::string(
      text.substr(start, close == std::string_view::npos ? text.size() - start : close - start));
}

// Column captions and the header title of a grid's directives; the hint
// keeps the translated text without its marker, so a second run finds
// nothing to do.
// Without a file (null) every caption is its column name and every header
// keeps its title.
void translateGridDirectives(ui::Component& c, const std::string& key, const base::IniFile* file,
                             std::string& hint) {
  // Markers are searched in this copy, which is cut past each marker found, while hint itself is
  // rewritten; that guarantees progress even when a replacement fails to match.
  std::string scan = hint;
  for (;;) {
    const size_t title = scan.find(kTitleMarker);
    const size_t header = scan.find(kHeaderMarker);
    if (title == std::string::npos && header == std::string::npos) break;
    // Past this marker and no further: a fixed skip would miss a second
    // marker right after a short column name.
    if (title != std::string::npos) {
      const std::string column = markerArgument(scan, title, kTitleMarker);
      // An empty column name leaves the hint as it is, but the scan still moves past the marker.
      if (!column.empty()) {
        // Key "<FormClass>.grid1" and column "Name" look up "<FormClass>.grid1.Name" in
        // "grid-col-caption", falling back to "Name"; "title:translate(Name)" becomes "title:"
        // plus that caption.
        const std::string caption =
            file ? file->readString("grid-col-caption", key + "." + column, column) : column;
        hint = core::replaceAll(hint, std::string(kTitleMarker) + column + ")", "title:" + caption);
      }
      scan.erase(0, title + kTitleMarker.size());
    } else {
      // The header's marker argument is not read: the component's current Title is the lookup
      // fallback, and the marker is replaced only where its argument equals that Title.
      const std::string before = c.hasProperty("Title") ? stringProperty(c, "Title") : "";
      const std::string translated = file ? file->readString("grid-header", key, before) : before;
      if (c.hasProperty("Title")) c.setProperty("Title", translated);
      hint = core::replaceAll(hint, std::string(kHeaderMarker) + before + ")",
                              "grid-header:" + translated);
      scan.erase(0, header + kHeaderMarker.size());
    }
  }
  // The component keeps the normalized hint with every replacement applied.
  c.Hint = hint;
}

void translateLookupFilter(ui::Component& c, const std::string& key, const base::IniFile& file) {
  // The "<translate>" tag is stripped so the bare text serves as the fallback, then put back on
  // the result, so the value stays marked.
  const std::string value = core::replaceAll(
      ov_GetHintProperty("lkpfilter-empty:", ov_NormalizeHintProperty(c.Hint)), "<translate>", "");
  const std::string translated = file.readString("lkpfilter-empty", key, value);
  c.Hint = ov_SetHintProperty(translated + "<translate>", "lkpfilter-empty:", c.Hint, false);
}

void translateProperty(ui::Component& c, std::string_view hint, std::string_view property,
                       std::string_view section, const std::string& key,
                       const base::IniFile& file) {
  // "translate:except-text", for instance, keeps Text; a component without the property is left
  // alone.
  if (!c.hasProperty(property) || contains(hint, "translate:except-" + std::string(section)))
    return;
  c.setProperty(property, file.readString(section, key, stringProperty(c, property)));
}

void translateItems(ui::Component& c, std::string_view hint, const std::string& key,
                    const base::IniFile& file) {
  if (contains(hint, "translate:except-items")) return;
  // Key "<FormClass>.cb1" and index 2 give "<FormClass>.cb1.[2]".
  auto itemKey = [&](int i) { return key + ".[" + std::to_string(i) + "]"; };
  // Only combo boxes and tree menus get their items translated; any other class is left unchanged
  // here.
  if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) {
    for (int i = 0; i < static_cast<int>(combo->Items.size()); ++i)
      combo->Items[i] = file.readString("items", itemKey(i), combo->Items[i]);
  } else if (auto* tree = dynamic_cast<ui::TreeMenu*>(&c)) {
    for (int i = 0; i < tree->Items.Count(); ++i) {
      ui::TreeNode* node = tree->Items.Item(i);
      node->Text = file.readString("items", itemKey(i), node->Text);
    }
  }
}

void translateComponent(ui::Component& c, const std::string& formClass, const base::IniFile& file) {
  // The exclusion checks below use this hint, taken before the grid or lookup step rewrites
  // c.Hint.
  std::string hint = ov_NormalizeHintProperty(c.Hint);
  const std::string key = formClass + "." + c.Name;
  // A hint with grid directives never has its lookup filter translated in the same call.
  if (contains(hint, ":translate("))
    translateGridDirectives(c, key, &file, hint);
  else if (contains(hint, "lkpfilter-empty:") && contains(hint, "<translate>"))
    translateLookupFilter(c, key, file);

  translateProperty(c, hint, "Caption", "caption", key, file);
  translateProperty(c, hint, "EmptyText", "emptytext", key, file);
  translateProperty(c, hint, "Text", "text", key, file);
  translateProperty(c, hint, "ScreenMask.Message", "screenmask.message", key, file);
  translateItems(c, hint, key, file);
}

}  // namespace

std::string translationFileName(std::string_view componentName) {
  // "FormA__x" gives "forma"; a name without "__" is lower-cased whole, since find returns npos
  // and substr then takes everything.
  return base::asciiLower(componentName.substr(0, componentName.find("__")));
}

std::string translationFolder() {
  const ui::ServerModule* server = ui::serverModule();
  // An empty result makes ov_Translate return without touching the screen.
  if (!server || server->filesFolderPath().empty()) return {};
  return server->filesFolderPath() + "translate/";
}

void ov_Translate(ui::Component* pForm, ui::Component*, const std::string&,
                  const std::string& pLang) {
  const core::Tmm* m = core::mm();
  // The check comes before the null test on pForm, so it throws even without a screen.
  if (m && m->varB_OVFoldersMissing)
    throw std::runtime_error("ORVENTAPLISTO default folders not found. Do not proceed.");
  if (!pForm) return;
  const std::string folder = translationFolder();
  if (folder.empty()) return;

  core::tdm_ov* dm = core::dm_ov();
  // Every call checks all language folders; a failed directory test counts as missing, and folders
  // are created only when the data module exists.
  for (std::string_view code : core::ARRAY_LANGUAGES) {
    std::error_code ignored;
    const std::string languageFolder = folder + std::string(code);
    if (!std::filesystem::is_directory(languageFolder, ignored) && dm)
      dm->ov_ForceDirectories(languageFolder);
  }

  // The language becomes part of a path only when it is one of the codes:
  // a browser's language header must not lead anywhere else.
  const std::filesystem::path path =
      folder + pLang + "/" + translationFileName(pForm->Name) + ".ini";
  std::error_code ignored;
  const std::string& formClass = pForm->ClassName();
  // A filesystem error while testing the file counts as no file.
  if (!core::isLanguageCode(pLang) || !std::filesystem::is_regular_file(path, ignored)) {
    // No translation for this screen: its grid directives still name their
    // columns, or the titles would show the directive itself.
    for (const auto& owned : pForm->ownedComponents()) {
      std::string hint = ov_NormalizeHintProperty(owned->Hint);
      // This branch needs only ":translate(" and a class name without "TAction"; unnamed
      // components and "THelp" classes are not skipped here.
      if (contains(hint, ":translate(") && !contains(owned->ClassName(), "TAction"))
        translateGridDirectives(*owned, formClass + "." + owned->Name, nullptr, hint);
    }
    return;
  }
  const base::IniFile file(path);

  const auto& owned = pForm->ownedComponents();
  // An index rather than a range loop, so the error shown can name the component's position.
  for (size_t i = 0; i < owned.size(); ++i) {
    ui::Component& c = *owned[i];
    const std::string& cls = c.ClassName();
    if (contains(cls, "TAction") || contains(cls, "THelp") || c.Name.empty() ||
        !isMarked(ov_NormalizeHintProperty(c.Hint)))
      continue;
    // A failure on one component is logged and shown, and the walk goes on to the next.
    try {
      translateComponent(c, formClass, file);
    } catch (const std::exception& e) {
      base::logLine(">>> ov_Translate: " + c.Name + ": " + e.what());
      if (dm)
        dm->ov_ShowError("ov_Translate( 2 ):[i:" + std::to_string(i) + " " + c.Name, 360, 360);
    }
  }
}

void installFormTranslation() {
  core::ModalFormServices services = core::modalFormServices();
  // pObj and pProp are passed empty because ov_Translate ignores them.
  services.translate = [](ui::Form& form, const std::string& language) {
    ov_Translate(&form, nullptr, "", language);
  };
  core::setModalFormServices(std::move(services));
}

}  // namespace toolkit
