/*
 * Tests the accessibility search on small trees of elements written out by hand. A test passes its
 * tree to over(), which wraps it in a platform whose other parts come from the simulated Messages
 * app, and then searches with find() or calls the finder directly. Searches are judged by the id
 * of the element found, so the ids within a tree must differ.
 */
#include "plugin/element_finder.h"

#include <gtest/gtest.h>

#include "plugin/action_errors.h"
#include "support/test_support.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::plugin {
namespace {

using testing::SimulatedElement;

// The search primitives over a fixed tree under the running Messages app.
class ElementFinderTest : public ::testing::Test {
 protected:
  // The returned reference is good only until the next call, which replaces both the tree and the
  // platform built over it.
  const platform::PluginPlatform& over(SimulatedElement root) {
    _tree = std::make_unique<testing::StaticTreeAccessibility>(std::move(root));
    _platform = std::make_unique<platform::PluginPlatform>(platform::PluginPlatform{
        sim.app, *_tree, sim.app, sim.app, sim.userDefaults, sim.panel, sim.bookmarks,
        sim.messagesFolder});
    return *_platform;
  }
  // An empty result means either that there is no opened Messages window or that nothing in it
  // matched, so a test expecting nothing cannot tell the two apart.
  std::optional<QString> find(const platform::PluginPlatform& p, std::optional<QString> role,
                              std::optional<QString> description,
                              std::optional<bool> selected = std::nullopt) {
    const auto app = ElementFinder::getOpenedIMessageWindow(p);
    if (!app) return std::nullopt;
    const auto found = ElementFinder::findElement(p, *app, role, description, selected);
    return found ? std::optional(found->id) : std::nullopt;
  }
  testing::StaticTreeAccessibility& tree() { return *_tree; }

  lumra::testing::TempDir dir;
  testing::SimulatedPluginPlatform sim{dir.path()};

 private:
  std::unique_ptr<testing::StaticTreeAccessibility> _tree;
  std::unique_ptr<platform::PluginPlatform> _platform;
};

// `leaf` at `depth` below the root, under plain groups.
SimulatedElement chainTo(int depth, SimulatedElement leaf) {
  SimulatedElement element = std::move(leaf);
  // Wraps from the inside out, so level0 ends up as the root. A depth of 1 gives level0 over the
  // leaf, and a depth of 10 gives level0 to level9 above it.
  for (int level = depth - 1; level >= 0; --level) {
    element = SimulatedElement{.id = "level" + QString::number(level),
                               .role = "AXSplitGroup",
                               .children = {std::move(element)}};
  }
  return element;
}

TEST_F(ElementFinderTest, SearchesDownToDepthTenAndNoFurther) {
  // The groups on the way down have another role, so only the leaf can match. The root counts as
  // depth 0, which puts the last reachable level at 10.
  for (const auto& [depth, found] : std::vector<std::pair<int, bool>>{{1, true}, {10, true}, {11, false}}) {
    const auto& p = over(chainTo(depth, {.id = "target", .role = "AXTextField"}));
    EXPECT_EQ(find(p, "AXTextField", std::nullopt).has_value(), found) << depth;
  }
}

TEST_F(ElementFinderTest, SkipsTheConversationsListByItsExactDescription) {
  // The element and its child both match the search below, so the id that comes back tells which
  // subtree was skipped.
  auto lookalike = [](QString id, QString description) {
    return SimulatedElement{.id = id,
                            .role = "AXGroup",
                            .description = description,
                            .selected = true,
                            .children = {{.id = id + "-child", .role = "AXGroup", .selected = true}}};
  };
  const auto& p = over({.id = "app",
                        .children = {lookalike("list", "Conversations"),
                                     lookalike("lower", "conversations")}});
  // "list" comes first and would win. That neither it nor "list-child" is returned shows that the
  // whole subtree is passed over, while the lower-case description is searched as usual.
  EXPECT_EQ(find(p, "AXGroup", std::nullopt, true), "lower");
}

TEST_F(ElementFinderTest, MatchesDescriptionsLooselyAndRolesExactly) {
  const auto& p = over({.id = "app",
                        .children = {{.id = "plain", .role = "AXGroup"},
                                     {.id = "search", .role = "axtextfield", .description = "Message"},
                                     {.id = "imessage", .role = "AXTextField", .description = "iMESSAGE text"},
                                     {.id = "second", .role = "AXTextField", .description = "Message"}}});
  // "search" fails on the case of its role. "iMESSAGE text" contains "Message" when case is
  // ignored, and it stands before the exact match "second".
  EXPECT_EQ(find(p, "AXTextField", "Message"), "imessage");
  // No "AXSelected" counts as not selected; the first match in tree order wins.
  EXPECT_EQ(find(p, "AXGroup", std::nullopt, false), "plain");
  // With no role, description or selection given, the search finds nothing rather than the first
  // element.
  EXPECT_EQ(find(p, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(find(p, "AXButton", std::nullopt), std::nullopt);
}

TEST_F(ElementFinderTest, FindsDepthFirstBeforeLaterSiblings) {
  const auto& p = over({.id = "app",
                        .children = {{.id = "first",
                                      .role = "AXList",
                                      .children = {{.id = "deep", .role = "AXGroup"}}},
                                     {.id = "sibling", .role = "AXGroup"}}});
  // "deep" lies one level further down than "sibling" but is reached first, because a child's
  // subtree is finished before the next child is looked at.
  EXPECT_EQ(find(p, "AXGroup", std::nullopt), "deep");
}

TEST_F(ElementFinderTest, PerformsTheFirstActionContainingTheTextCaseSensitively) {
  const auto& p = over({.id = "app",
                        .children = {{.id = "message",
                                      .role = "AXGroup",
                                      .actions = {"AXShowMenu", "heart", "React with Heart",
                                                  "Heart"}}}});
  // "heart" fails on case, and "React with Heart" comes before the exact "Heart", so a partial
  // match earlier in the list is the one performed.
  ElementFinder::performAction(p, {"message"}, "Heart");
  EXPECT_EQ(tree().performed(), QStringList{"message React with Heart"});
  try {
    ElementFinder::performAction(p, {"message"}, "Sparkles");
    FAIL() << "no action should match";
  } catch (const ActionError& error) {
    EXPECT_EQ(error.message(), "No action containing Sparkles found");
  }
  // An id that is not in the tree ends in the same error type as an action that is not offered.
  EXPECT_THROW(ElementFinder::performAction(p, {"gone"}, "Heart"), ActionError);
}

TEST_F(ElementFinderTest, FindsNothingWhenMessagesIsNotRunning) {
  sim.app.setRunning(false);
  // The tree does hold a menu, so the empty answer below comes from Messages not running and not
  // from a missing menu.
  const auto& p = over({.id = "app", .children = {{.id = "menu", .role = "AXMenu"}}});
  EXPECT_FALSE(ElementFinder::getOpenedIMessageWindow(p));
  EXPECT_FALSE(ElementFinder::findPopupMenu(p));
}

TEST_F(ElementFinderTest, FindsAnOpenMenuAmongTheWindowsOrElseInTheTree) {
  const auto& p = over({.id = "app",
                        .children = {{.id = "window",
                                      .role = "AXWindow",
                                      .window = true,
                                      .children = {{.id = "inner", .role = "AXMenu"}}},
                                     {.id = "popup", .role = "AXMenu", .window = true}}});
  // "inner" comes earlier in tree order, but the windows themselves are tried first and "popup" is
  // one of them.
  EXPECT_EQ(ElementFinder::findPopupMenu(p)->id, "popup");
  // No window is a menu here, so the search falls back to the whole tree. This call also replaces
  // what `p` refers to, so `p` must not be used from here on.
  const auto& inTree = over({.id = "app",
                             .children = {{.id = "window",
                                           .role = "AXWindow",
                                           .window = true,
                                           .children = {{.id = "inner", .role = "AXMenu"}}}}});
  EXPECT_EQ(ElementFinder::findPopupMenu(inTree)->id, "inner");
}

}  // namespace
}  // namespace lumra::plugin
