// The side-menu builder: turns the five groups' definition lines and
// permission entries into the main screen's tree, the session's side-menu
// records (read by the form launcher) and its side-menu permission lines
// (read by the users' permission editor).
//
// Options flagged "notshow:" get no node; options flagged "hide:" get one
// only when the user may access them; every other option is shown (its
// permission is checked when it is opened). A search keeps the options whose
// caption contains the searched text, with the groups that lead to them.
#include <array>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DatabaseFailure.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/TreeMenu.h"
#include "shell/MenuGroups.h"

namespace core {
namespace {

// A caption and the CSS classes of its icon ("" for none).
struct SideMenuCaption {
  std::string Caption;
  std::string Image;
};

constexpr std::string_view kDefaultLeafIcon = "far fa-dot-circle";
constexpr int kTitleLevel = 99;
constexpr size_t kMaxValue = 100;

// "fas-sitemap" is written "fas fa-sitemap", "fa-table" "fa fa-table";
// other names stay.
std::string iconClasses(std::string_view icon) {
  const size_t dash = icon.find('-');
  if (!icon.starts_with("fa") || dash == std::string_view::npos) return std::string(icon);
  return std::string(icon.substr(0, dash)) + " fa-" + std::string(icon.substr(dash + 1));
}

bool isSeparator(std::string_view line) {
  return line.starts_with("-1");
}

int levelOf(std::string_view line) {
  size_t marks = 0;
  while (marks < line.size() && line[marks] == ']') ++marks;
  return static_cast<int>(marks);
}

// The text after key up to the next blank (at most 100 characters); the key
// and its whole value leave work. Empty when work lacks the key.
std::string takeValue(std::string& work, std::string_view key) {
  const size_t at = work.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  size_t end = work.find(' ', start);
  if (end == std::string::npos) end = work.size();
  std::string value = work.substr(start, std::min(end - start, kMaxValue));
  work.erase(at, end - at);
  return value;
}

bool takeFlag(std::string& work, std::string_view key) {
  const size_t at = work.find(key);
  if (at == std::string::npos) return false;
  work.erase(at, key.size());
  return true;
}

// The caption with its icon: "ico:" (whole rest of a group line) or an icon
// after an at sign.
SideMenuCaption captionOf(std::string text, std::string icon) {
  SideMenuCaption c;
  if (!icon.empty()) {
    c.Image = iconClasses(base::trim(icon));
  } else if (const size_t at = text.find('@'); at != std::string::npos) {
    c.Image = "fa " + base::trim(std::string_view(text).substr(at + 1, kMaxValue));
    text.erase(at);
  }
  c.Caption = base::trim(text);
  return c;
}

std::string captionHtml(std::string_view caption) {
  return "<span> " + base::htmlEscape(caption) + " </span> ";
}

// The node text of a group (levels 1 to 4) or leaf.
std::string nodeText(const SideMenuCaption& c, bool leaf) {
  if (c.Image.empty())
    return leaf ? "<i style=\"color:#f99500\" class=\"ov-tree-align-icon " +
                      std::string(kDefaultLeafIcon) + "\"></i>" + captionHtml(c.Caption)
                : "<i class=\"ov-tree-align-icon\"></i>" + captionHtml(c.Caption);
  return "<i class=\"ov-tree-align-icon " + base::htmlEscape(c.Image) + "\"></i>" +
         captionHtml(c.Caption);
}

std::string titleText(std::string_view caption) {
  return "<div class=\"ov-treemenu-title unselectable\" style=\"font-size:10px; "
         "background-color: transparent !important; color:#888; text-transform:uppercase; "
         "left:-10px\"><i class=\"ov-treemenu-title\" style=\"pointer-events: none;\"></i>" +
         captionHtml(caption) + "</div>";
}

template <class T>
T& slot(std::vector<T>& list, int at, std::string_view what) {
  if (at < 1 || static_cast<size_t>(at) >= list.size())
    throw std::out_of_range(std::string(what) + " " + std::to_string(at) + " outside " +
                            std::to_string(list.size()));
  return list[static_cast<size_t>(at)];
}

// One build: parses the groups in turn into the tree and the session arrays.
class MenuBuild {
 public:
  MenuBuild(tdm_ov& dm, Tmm& m, ui::TreeMenu* tree) : dm_(dm), m_(m), tree_(tree) {}

  // ov_BuildMENUS: one group.
  void parse(const std::vector<std::string>& lines, const std::vector<std::string>& permissions) {
    groups_ = {};
    size_t i = 1;
    while (i < lines.size()) {
      const std::string& line = lines[i];
      if (isSeparator(line)) {
        ++i;
        continue;
      }
      const int level = levelOf(line);
      if (level == kTitleLevel) {
        addTitle(line.substr(static_cast<size_t>(level)));
        ++i;
        continue;
      }
      ui::TreeNode* parent = nullptr;
      if (level > 0) {
        parent = addGroup(std::min(level, 4), line.substr(static_cast<size_t>(level)));
        ++i;
      }
      // The leaf run; a header line directly after the header that names a
      // table or form is a leaf of it.
      for (bool first = true; i < lines.size(); ++i, first = false) {
        const std::string& leaf = lines[i];
        if (isSeparator(leaf)) break;
        if (leaf.starts_with(']')) {
          const bool named = leaf.find("tbl:") != std::string::npos ||
                             leaf.find("frm:") != std::string::npos ||
                             leaf.find('|') != std::string::npos;
          if (!(first && level > 0 && named)) break;
        }
        addLeaf(leaf.substr(static_cast<size_t>(levelOf(leaf))), static_cast<int>(i), permissions,
                parent);
      }
    }
  }

  // Keeps the nodes whose caption contains search, with their ancestors;
  // opens every node.
  void filter(const std::string& search) {
    const std::string wanted = ov_LowerText(search);
    for (auto& [node, caption] : captions_) {
      node->Expanded = true;
      node->Visible = false;
    }
    for (auto& [node, caption] : captions_)
      if (caption.find(wanted) != std::string::npos)
        for (ui::TreeNode* n = node; n && !n->Visible; n = n->Parent()) n->Visible = true;
  }

 private:
  ui::TreeNode* addNode(ui::TreeNode* parent, std::string text, std::string_view caption) {
    if (!tree_) return nullptr;
    ui::TreeNode* node = tree_->Items.Add(parent, std::move(text));
    captions_.emplace_back(node, ov_LowerText(caption));
    return node;
  }

  void addTitle(std::string_view rest) {
    const std::string caption = base::trim(rest.substr(0, kMaxValue));
    if (ui::TreeNode* node = addNode(nullptr, titleText(caption), caption)) {
      node->Tag = kTitleLevel;
      node->Enabled = false;
    }
  }

  ui::TreeNode* addGroup(int level, std::string_view rest) {
    std::string text(rest.substr(0, kMaxValue));
    std::string icon;
    if (const size_t at = std::string(rest).find("ico:"); at != std::string::npos) {
      icon = base::trim(rest.substr(at + 4, 200));
      text = std::string(rest.substr(0, std::min(at, kMaxValue)));
    }
    const SideMenuCaption c = captionOf(text, icon);
    ui::TreeNode* parent = nullptr;
    for (int up = level - 1; up >= 1 && !parent; --up) parent = groups_[static_cast<size_t>(up)];
    ui::TreeNode* node = addNode(parent, nodeText(c, false), c.Caption);
    groups_[static_cast<size_t>(level)] = node;
    for (size_t deeper = static_cast<size_t>(level) + 1; deeper < groups_.size(); ++deeper)
      groups_[deeper] = nullptr;
    return node;
  }

  void addLeaf(std::string_view line, int index, const std::vector<std::string>& permissions,
               ui::TreeNode* parent) {
    std::string work(line);
    std::string pipeTable;
    const bool piped = work.find('|') != std::string::npos;
    if (piped) {
      const size_t bar = work.find('|');
      pipeTable = base::trim(std::string_view(work).substr(bar + 1)).substr(0, kMaxValue);
      work = base::trim(std::string_view(work).substr(0, bar));
    }
    work += ' ';
    rgSide_Menu r;
    r.CloseBtn = !takeFlag(work, "closebtn:");
    const std::string icon = takeValue(work, "ico:");
    std::string form = takeValue(work, "frm:");
    const std::string table = piped ? pipeTable : takeValue(work, "tbl:");
    if (piped) takeValue(work, "tbl:");
    r.RestrictionField = takeValue(work, "fld:");
    r.Hidden = takeFlag(work, "hide:");
    r.NotShow = takeFlag(work, "notshow:");
    r.Master = takeFlag(work, " m:");
    r.AskNew = takeFlag(work, "asknew:");
    r.GenID = takeFlag(work, "genid:");
    if (!form.empty() && (!piped || ov_LowerText(line).find("reportmenu") != std::string::npos))
      form = "__" + form;
    r.Table = table + form;
    r.Modal = r.Table.find("__modal_") != std::string::npos;

    SideMenuCaption c = captionOf(work, icon);
    r.Image = c.Image.empty() ? std::string(kDefaultLeafIcon) : c.Image;
    r.Option = base::trim(nodeText(c, true));

    // Every entry of the option gets its permission line, shown or not.
    const std::string prefix = std::to_string(index) + ".";
    for (size_t p = 1; p < permissions.size(); ++p) {
      if (!permissions[p].starts_with(prefix)) continue;
      r.Permission = std::to_string(p);
      for (; p < permissions.size() && permissions[p].starts_with(prefix); ++p) {
        slot(m_.varA_FSideMenuPermissions, m_.varI_NumMenuPermissions, "permission line") =
            m_.varC_MenuGroup + "<|>" + r.Option + "<|>" + base::trim(r.Table) + "<|>" +
            base::trim(r.RestrictionField) + "<|>" + permissions[p];
        ++m_.varI_NumMenuPermissions;
      }
      break;
    }

    rgSide_Menu& record = slot(m_.varA_FSideMenu, m_.varI_NumMenu, "side-menu record");
    record = r;
    if (r.NotShow) return;
    const std::string column = r.RestrictionField.empty() ? r.Table : r.RestrictionField;
    m_.varB_Yes = dm_.ov_PermissionVerify("showMenuOption", column, 1, true, true);
    if (r.Hidden && !m_.varB_Yes) return;
    if (ui::TreeNode* node = addNode(parent, r.Option, c.Caption)) node->Data = m_.varI_NumMenu;
    ++m_.varI_NumMenu;
  }

  tdm_ov& dm_;
  Tmm& m_;
  ui::TreeMenu* tree_;
  std::array<ui::TreeNode*, 5> groups_{};  // the last group node of each level
  std::vector<std::pair<ui::TreeNode*, std::string>> captions_;  // lower-cased
};

}  // namespace

void tdm_ov::ov_BuildMainMenu(const std::string& pSearch, ui::TreeMenu* pTreeMenu) {
  Tmm& m = mainModule();
  shell::ov_BuildMenu_BASICS();
  shell::ov_BuildMenu_MOVEMENT();
  shell::ov_BuildMenu_REPORTS();
  shell::ov_BuildMenu_TOOLS();
  shell::ov_BuildMenu_OTHERS();

  struct Group {
    const std::string& caption;
    const std::vector<std::string>& lines;
    const std::vector<std::string>& permissions;
  };
  const Group groups[] = {
      {m.MNU_BASICS, m.varA_MenuBasics, m.varA_MenuBasicsPermissions},
      {m.MNU_MOVEMENT, m.varA_MenuMovement, m.varA_MenuMovementPermissions},
      {m.MNU_REPORT, m.varA_MenuReport, m.varA_MenuReportPermissions},
      {m.MNU_TOOLS, m.varA_MenuTools, m.varA_MenuToolsPermissions},
      {m.MNU_OTHERS, m.varA_MenuOptions, m.varA_MenuOptionsPermissions},
  };
  m.varI_Temp1 = 0;
  for (const Group& g : groups) m.varI_Temp1 += static_cast<int>(g.permissions.size());
  m.varA_FSideMenuPermissions.assign(static_cast<size_t>(m.varI_Temp1), std::string());
  m.varI_Temp1 = 0;
  for (const Group& g : groups) m.varI_Temp1 += static_cast<int>(g.lines.size());
  m.varA_FSideMenu.assign(static_cast<size_t>(m.varI_Temp1), rgSide_Menu());
  m.varI_NumMenu = 1;
  m.varI_NumMenuPermissions = 1;
  if (pTreeMenu) pTreeMenu->Items.Clear();

  MenuBuild build(*this, m, pTreeMenu);
  for (const Group& g : groups) {
    m.varC_MenuGroup = ov_LowerText(g.caption);
    try {
      build.parse(g.lines, g.permissions);
    } catch (const ui::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      ov_ShowSweetAlertError("ovBuildMainMenu<br><br>" + ov_ErrorHtml(e, "ovBuildMainMenu"));
    }
  }
  const std::string search = base::trim(pSearch);
  if (!search.empty()) build.filter(search);
}

}  // namespace core
