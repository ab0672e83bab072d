// The tree menu: a side menu of nodes in groups, drawn as a tree list.
//
// Nodes belong to the tree. Each gets an id at creation, unique in its tree
// and never reused, which is how the browser and the application name it
// (a tab remembers the node it was opened from by that id). A click on a node
// selects it, opens or closes it when it has children, and runs the tree's
// OnClick with the parameter "node" set to the node's id. In micro mode the
// tree is a narrow rail of icons (or first letters) that widens while the
// pointer is over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class TreeNodes;

class TreeNode {
 public:
  int id() const { return id_; }
  std::string Text;     // HTML
  std::string IconCls;  // classes of the node's icon ("fas fa-home")
  long long Tag = 0;
  long long Data = 0;  // the application's: a component id, a record key
  bool Enabled = true;
  bool Visible = true;
  bool Expanded = false;

  TreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  bool HasChildren() const { return !children_.empty(); }
  const std::vector<std::unique_ptr<TreeNode>>& children() const { return children_; }
  // Throws std::out_of_range for a bad index.
  TreeNode* Item(int index) const;
  int Level() const;
  // Visible (enabled) here and in every parent.
  bool isShowing() const;
  bool isEnabledInTree() const;

 private:
  friend class TreeNodes;
  TreeNode(int id, TreeNode* parent) : id_(id), parent_(parent) {}
  int id_;
  TreeNode* parent_;
  std::vector<std::unique_ptr<TreeNode>> children_;
};

// The nodes of a tree, counted and indexed in display order (each node
// followed by its children).
class TreeNodes {
 public:
  // A new last child of parent (a top node when parent is null).
  TreeNode* Add(TreeNode* parent, std::string text);
  void Delete(TreeNode* node);
  void Clear();
  int Count() const;
  // Throws std::out_of_range for a bad index.
  TreeNode* Item(int index) const;
  TreeNode* operator[](int index) const { return Item(index); }
  TreeNode* FindById(long long id) const;
  // Top nodes in order.
  const std::vector<std::unique_ptr<TreeNode>>& roots() const { return roots_; }

 private:
  std::vector<std::unique_ptr<TreeNode>> roots_;
  int nextId_ = 1;
};

class TreeMenu : public Control {
 public:
  explicit TreeMenu(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "TreeMenu"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  bool handleOwnEvent(EventArgs& args) override;
  // Node clicks come as the tree's own event, not as a plain click.
  bool wantsBrowserEvent(std::string_view slot) const override {
    return slot != "OnClick" && Control::wantsBrowserEvent(slot);
  }

  TreeNodes Items;
  bool SingleExpand = false;  // opening a node closes its open siblings
  bool MicroMode = false;

  TreeNode* Selected() const;
  void Selected(TreeNode* node);  // null: none

 private:
  void toggle(TreeNode& node);
  int selected_ = 0;
};

}  // namespace ui
