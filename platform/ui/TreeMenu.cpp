// The tree menu and its nodes; see TreeMenu.h.
#include "platform/ui/TreeMenu.h"

#include <functional>
#include <stdexcept>

#include "platform/base/Json.h"

namespace ui {

// ---- TreeNode ----

TreeNode* TreeNode::Item(int index) const {
  // With three children, index 3 throws.
  if (index < 0 || index >= Count()) throw std::out_of_range("node index out of range");
  return children_[static_cast<size_t>(index)].get();
}

// Counts ancestors: a top node is level 0, and its child is level 1.
int TreeNode::Level() const {
  int level = 0;
  for (const TreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// A single hidden ancestor hides the node, however deep it is.
bool TreeNode::isShowing() const {
  for (const TreeNode* n = this; n; n = n->parent_)
    if (!n->Visible) return false;
  return true;
}

bool TreeNode::isEnabledInTree() const {
  for (const TreeNode* n = this; n; n = n->parent_)
    if (!n->Enabled) return false;
  return true;
}

// ---- TreeNodes ----

TreeNode* TreeNodes::Add(TreeNode* parent, std::string text) {
  // Ids start at 1 and only grow, so 0 never names a node, and Selected uses it to mean none.
  auto& level = parent ? parent->children_ : roots_;
  level.push_back(std::unique_ptr<TreeNode>(new TreeNode(nextId_++, parent)));
  level.back()->Text = std::move(text);
  return level.back().get();
}

// Erasing the unique_ptr frees the node and its whole subtree; any pointers to them dangle, but an
// id kept elsewhere just finds nothing.
void TreeNodes::Delete(TreeNode* node) {
  if (!node) return;
  auto& level = node->parent_ ? node->parent_->children_ : roots_;
  std::erase_if(level, [node](const auto& n) { return n.get() == node; });
}

void TreeNodes::Clear() {
  roots_.clear();
}  // ids go on counting: an old id finds nothing

// std::function lets the lambda call itself, so the walk goes depth-first through every level.
int TreeNodes::Count() const {
  int count = 0;
  std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> add = [&](const auto& level) {
    for (const auto& n : level) {
      ++count;
      add(n->children());
    }
  };
  add(roots_);
  return count;
}

// Indexes in display order: with top nodes A (children B and C) and D, index 0 is A, 1 is B, 2 is
// C and 3 is D, while 4 throws.
TreeNode* TreeNodes::Item(int index) const {
  TreeNode* found = nullptr;
  int at = 0;
  std::function<bool(const std::vector<std::unique_ptr<TreeNode>>&)> find = [&](const auto& level) {
    for (const auto& n : level) {
      if (at++ == index) return found = n.get(), true;
      if (find(n->children())) return true;
    }
    return false;
  };
  if (index < 0 || !find(roots_)) throw std::out_of_range("node index out of range");
  return found;
}

// A linear search of the whole tree; it returns null when nothing matches, id 0 included.
TreeNode* TreeNodes::FindById(long long id) const {
  TreeNode* found = nullptr;
  std::function<bool(const std::vector<std::unique_ptr<TreeNode>>&)> find = [&](const auto& level) {
    for (const auto& n : level) {
      if (n->id() == id) return found = n.get(), true;
      if (find(n->children())) return true;
    }
    return false;
  };
  find(roots_);
  return found;
}

// ---- TreeMenu ----

TreeMenu::TreeMenu(Component* owner) : Control(owner) {
  Width = 250;
  Height = 400;
  TabStop = true;
}

const ClassInfo& TreeMenu::staticClassInfo() {
  using T = TreeMenu;
  static const ClassInfo info = ClassBuilder<T>("TUniTreeMenu", &Control::staticClassInfo())
                                    .prop("SingleExpand", &T::SingleExpand)
                                    .prop("MicroMode", &T::MicroMode)
                                    .build();
  return info;
}

TreeNode* TreeMenu::Selected() const {
  // The selection is kept as an id, so a deleted node gives null here, never a dangling pointer.
  return Items.FindById(selected_);
}

void TreeMenu::Selected(TreeNode* node) {
  selected_ = node ? node->id() : 0;
}

void TreeMenu::describe(PropWriter& out) const {
  Control::describe(out);
  // A flat array in display order, where each entry carries its parent's id (0 for top nodes) so
  // the browser can rebuild the tree.
  std::string nodes = "[";
  std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> add = [&](const auto& level) {
    for (const auto& n : level) {
      // Anything beyond "[" means an entry came before, so a comma is needed.
      if (nodes.size() > 1) nodes += ",";
      nodes += "{\"id\":" + std::to_string(n->id()) +
               ",\"parent\":" + std::to_string(n->Parent() ? n->Parent()->id() : 0) +
               ",\"text\":" + base::jsonString(n->Text) +
               ",\"icon\":" + base::jsonString(n->IconCls) +
               ",\"enabled\":" + (n->Enabled ? "true" : "false") +
               ",\"visible\":" + (n->Visible ? "true" : "false") +
               ",\"expanded\":" + (n->Expanded ? "true" : "false") + "}";
      add(n->children());
    }
  };
  add(Items.roots());
  nodes += "]";
  out.addJson("nodes", nodes);
  // Resolved afresh, so a stale id is sent as 0.
  const TreeNode* selected = Selected();
  out.add("selected", selected ? selected->id() : 0);
  out.add("singleExpand", SingleExpand);
  out.add("microMode", MicroMode);
}

bool TreeMenu::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long id;
  if (prop != "selected" || !propToInt(value, id)) return false;
  // Only a node the user can see and use.
  TreeNode* node = Items.FindById(id);
  // Hidden or disabled nodes, or those under such a parent, are refused, and the selection stays
  // as it was.
  if (!node || !node->isShowing() || !node->isEnabledInTree()) return false;
  selected_ = node->id();
  return true;
}

void TreeMenu::toggle(TreeNode& node) {
  // A leaf neither opens nor closes.
  if (!node.HasChildren()) return;
  node.Expanded = !node.Expanded;
  // Siblings close only when a node opens under SingleExpand; closing a node leaves the others
  // alone.
  if (!node.Expanded || !SingleExpand) return;
  const auto& siblings = node.Parent() ? node.Parent()->children() : Items.roots();
  for (const auto& s : siblings)
    if (s.get() != &node) s->Expanded = false;
}

bool TreeMenu::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent != "nodeclick") return false;
  // The click selected the node as the value "selected"; it acts only when
  // that was taken (and the node is still one the user can use).
  auto id = base::parseInt(args.param("node"));
  TreeNode* node = Selected();
  // The click acts only when its node is the current selection, that is, when acceptBrowserValue
  // took it.
  if (!id || !node || node->id() != *id || !node->isShowing() || !node->isEnabledInTree())
    return true;
  toggle(*node);
  if (const EventHandler* h = findEvent("OnClick")) {
    // A copy, so the handler can change its own slot while it runs.
    EventHandler handler = *h;
    handler(*this, args);
  }
  return true;
}

}  // namespace ui
