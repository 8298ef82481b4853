// The tree view: children loaded when a node is first expanded, the selection event, and
// selecting a node by text or by a path of texts as a script does.
#include "forms/widgets/treeview.h"

#include <gtest/gtest.h>

#include "forms/core/form.h"
#include "forms/graphics/qtext.h"
#include "testsupport/golden.h"

namespace {

using namespace forms;

std::string Ansi(const char* utf8) {
  return FromQString(QString::fromUtf8(utf8));
}

class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TForm(nullptr);
    tree = new TTreeView(form);
    tree->SetBounds(0, 0, 200, 200);
    // Every node has three children, loaded on first expansion: "<text>.1" ... "<text>.3".
    tree->OnExpanding = [this](TObject*, TTreeNode* node) {
      ++expansions;
      if (node->Count() > 0 || node->Text().size() > 5) return;
      for (int i = 1; i <= 3; ++i)
        tree->AddChild(node, node->Text() + "." + std::to_string(i))->SetHasChildren(true);
    };
    tree->OnChange = [this](TObject*, TTreeNode* node) {
      changes.push_back(node ? node->Text() : "-");
    };
    root = tree->AddChild(nullptr, "R");
    root->SetHasChildren(true);
    // "乗" (0x81 0x5C) ends in a backslash byte; it must not split a path.
    dbcs = tree->AddChild(nullptr, Ansi("乗"));
    dbcs->SetHasChildren(true);
  }
  void TearDown() override { form->Free(); }
  TForm* form;
  TTreeView* tree;
  TTreeNode* root;
  TTreeNode* dbcs;
  int expansions = 0;
  std::vector<std::string> changes;
};

TEST_F(TreeViewTest, ChildrenAreLoadedOnFirstExpansion) {
  EXPECT_TRUE(root->HasChildren());
  EXPECT_EQ(root->Count(), 0);
  root->SetExpanded(true);
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Item(0)->Text(), "R.1");
  EXPECT_EQ(root->Item(0)->Parent(), root);
  root->SetExpanded(false);
  root->SetExpanded(true);
  EXPECT_EQ(root->Count(), 3);
  // A node whose expansion brings nothing loses its button.
  TTreeNode* leaf = tree->AddChild(root->Item(0), "leaf-node");
  leaf->SetHasChildren(true);
  leaf->SetExpanded(true);
  EXPECT_FALSE(leaf->HasChildren());
}

TEST_F(TreeViewTest, ScriptSelectsByTextOrByPath) {
  EXPECT_FALSE(tree->AutomationSelect("R.2"));  // not loaded yet
  EXPECT_TRUE(tree->AutomationSelect("R\\R.2\\R.2.3"));
  ASSERT_NE(tree->Selected(), nullptr);
  EXPECT_EQ(tree->Selected()->Text(), "R.2.3");
  EXPECT_TRUE(root->Item(1)->Expanded());
  EXPECT_TRUE(tree->AutomationSelect("R.1"));  // now shown
  EXPECT_EQ(changes, (std::vector<std::string>{"R.2.3", "R.1"}));
  EXPECT_FALSE(tree->AutomationSelect("R\\R.9"));
  EXPECT_EQ(tree->Selected()->Text(), "R.1");

  std::string path = Ansi("乗") + "\\" + Ansi("乗") + ".1";
  EXPECT_TRUE(tree->AutomationSelect(path));
  EXPECT_EQ(tree->Selected()->Text(), Ansi("乗") + ".1");
}

}  // namespace
