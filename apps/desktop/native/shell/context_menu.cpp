/*
 * Filters a WebKit context menu in place against a fixed table of stock actions. One pass over a
 * copy of the item list removes what the table lacks, tidies the separators around what stays and
 * collects the names of the kept items for the caller.
 */
#include "shell/context_menu.h"

#include <string_view>
#include <vector>

namespace vantorix::shell {
namespace {

struct KeptAction {
  WebKitContextMenuAction action;
  std::string_view name;
};

// Copy on a selection; in fields the editing items, spelling suggestions and text input helpers;
// the inspector only where developer extras are on.
constexpr KeptAction kKept[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "paste as plain text"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "select all"},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "spelling guess"},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "no guesses found"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "ignore spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "learn spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, "ignore grammar"},
    {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, "input methods"},
    {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, "unicode"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "insert emoji"},
    {WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU, "font"},
    {WEBKIT_CONTEXT_MENU_ACTION_BOLD, "bold"},
    {WEBKIT_CONTEXT_MENU_ACTION_ITALIC, "italic"},
    {WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, "underline"},
    {WEBKIT_CONTEXT_MENU_ACTION_OUTLINE, "outline"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, "inspect element"},
};

// Items are matched by stock action, not by label. An action outside the table gives null, and the
// caller then removes the item.
const KeptAction* kept(WebKitContextMenuItem* item) {
  const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
  for (const auto& entry : kKept) {
    if (entry.action == action) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string keep_editing_items(WebKitContextMenu* menu) {
  // The items are copied out first: removing one changes the menu's list.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));
  }
  std::string names;
  bool separator_due = false;  // a separator is kept only between two kept items
  WebKitContextMenuItem* pending_separator = nullptr;
  // Example: Copy, separator, Reload, separator, Paste. The first separator becomes pending,
  // Reload goes, the second separator goes because one is already pending, and Paste settles the
  // first: Copy, separator, Paste remain. No item is touched again after its own removal.
  for (WebKitContextMenuItem* item : items) {
    if (webkit_context_menu_item_is_separator(item)) {
      // Without a kept item before it the separator would lead the menu; with one already pending
      // it would double it.
      if (pending_separator != nullptr || !separator_due) {
        webkit_context_menu_remove(menu, item);
      } else {
        pending_separator = item;
      }
      continue;
    }
    const KeptAction* entry = kept(item);
    if (entry == nullptr) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    names += (names.empty() ? "" : ", ") + std::string(entry->name);
    separator_due = true;
    pending_separator = nullptr;
  }
  // Still pending after the loop means that no kept item followed, so this separator would end the
  // menu.
  if (pending_separator != nullptr) webkit_context_menu_remove(menu, pending_separator);
  return names;
}

}  // namespace vantorix::shell
