// The webview's own menu keeps only what editing text needs: a browser's
// navigation, download and inspector items never show.
#include <gtest/gtest.h>

#include <vector>

#include "shell/page_context_menu.hpp"

namespace tolvane::shell {
namespace {

// Separators have no action of their own, so this value marks them in the lists below and lets a
// whole menu be written and compared as one flat vector.
constexpr WebKitContextMenuAction SEPARATOR = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// A menu as it is offered and as it should be afterwards. `nothing_left` is the expected return
// value of keep_editing_items and goes with an empty `shown`.
struct MenuCase {
    const char* label;
    const char* link;                              // the link under the pointer; "" for none
    std::vector<WebKitContextMenuAction> offered;  // SEPARATOR for a separator
    std::vector<WebKitContextMenuAction> shown;
    bool nothing_left;
};

// Reads the menu back in display order, in the same form as the tables. The list belongs to the
// menu, so it is walked but not freed.
std::vector<WebKitContextMenuAction> actions_of(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuAction> actions;
    for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;
         entry = entry->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        actions.push_back(webkit_context_menu_item_is_separator(item)
                              ? SEPARATOR
                              : webkit_context_menu_item_get_stock_action(item));
    }
    return actions;
}

TEST(PageContextMenu, KeepsOnlyTheEditingItems) {
    // Separators are tidied along with the items. In the text field the one before the inspector
    // item goes, as nothing follows it any more. In the link case the first three items are
    // dropped, so the separator after them would lead the menu and goes too, and the two in a row
    // before Copy become one. Copying a link stays for an outside address but not for one of the
    // application's own, and of the image items only copying the image itself stays, not its
    // address.
    const MenuCase cases[] = {
        {"the page's background",
         "",
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
          WEBKIT_CONTEXT_MENU_ACTION_RELOAD, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         {},
         true},
        {"a text field",
         "",
         {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_CUT,
          WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_CUT,
          WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
         false},
        {"a link in selected text",
         "https://harbour.example/",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEPARATOR, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_COPY},
         {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEPARATOR,
          WEBKIT_CONTEXT_MENU_ACTION_COPY},
         false},
        // A project card: its address is the interface's own, of no use outside it.
        {"a link of the application's own pages",
         "tolvane://localhost/project/p1",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
          WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
         {},
         true},
        {"an image",
         "",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
          WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
          WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD},
         {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD},
         false},
    };
    for (const MenuCase& c : cases) {
        WebKitContextMenu* menu = webkit_context_menu_new();
        for (WebKitContextMenuAction action : c.offered) {
            // New items carry a floating reference that the menu takes over on append, so they are
            // not released one by one.
            webkit_context_menu_append(
                menu, action == SEPARATOR ? webkit_context_menu_item_new_separator()
                                          : webkit_context_menu_item_new_from_stock_action(action));
        }
        // This call changes the menu in place, so it has to come before the items are read back.
        EXPECT_EQ(keep_editing_items(menu, c.link), c.nothing_left) << c.label;
        EXPECT_EQ(actions_of(menu), c.shown) << c.label;
        // The menu was created here and is owned here; dropping the reference also releases the
        // items it still holds.
        g_object_unref(menu);
    }
}

}  // namespace
}  // namespace tolvane::shell
