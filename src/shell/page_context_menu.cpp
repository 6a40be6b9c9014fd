/*
 * Filters a WebKit context menu in place. One pass decides for each item whether it stays, judging
 * a separator by the last item kept before it, and a second step removes the rejected ones. The
 * result tells the caller whether the menu ended up empty.
 */
#include "shell/page_context_menu.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "shell/app_origin.hpp"

namespace tolvane::shell {
namespace {

// This is a list of what may stay: an action not named here, custom items included, is dropped.
constexpr std::array EDITING_ACTIONS = {
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
    WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
};

bool is_separator(WebKitContextMenuItem* item) {
    return webkit_context_menu_item_is_separator(item) != FALSE;
}

bool is_editing_item(WebKitContextMenuItem* item, std::string_view link_uri) {
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD &&
        is_app_origin_url(link_uri)) {
        return false;
    }
    return std::ranges::find(EDITING_ACTIONS, action) != EDITING_ACTIONS.end();
}

}  // namespace

bool keep_editing_items(WebKitContextMenu* menu, std::string_view link_uri) {
    // Removal waits until the walk is over, because removing an item changes the list being
    // walked.
    std::vector<WebKitContextMenuItem*> unwanted;
    WebKitContextMenuItem* previous_kept = nullptr;
    for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;
         entry = entry->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        // For Back, separator, Copy, separator, Reload, the first separator goes because nothing
        // was kept before it, and the second stays because it follows Copy.
        const bool kept = is_separator(item)
                              ? previous_kept != nullptr && !is_separator(previous_kept)
                              : is_editing_item(item, link_uri);
        if (kept) {
            previous_kept = item;
        } else {
            unwanted.push_back(item);
        }
    }
    // A separator is kept before it is known whether anything follows; if it is still the last
    // item kept, it closes the menu and goes.
    if (previous_kept != nullptr && is_separator(previous_kept)) unwanted.push_back(previous_kept);
    for (WebKitContextMenuItem* item : unwanted) webkit_context_menu_remove(menu, item);
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace tolvane::shell
