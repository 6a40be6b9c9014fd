#pragma once
// The webview's own context menu, trimmed to what belongs to the application:
// the editing and spelling items a text field offers (cut, copy, paste, select
// all, the spelling guesses, input methods, emoji) and copying a link that leads
// outside the application. A browser's items (back,
// forward, reload, stop, opening or downloading a link, an image or a frame in
// another window, and the inspector) go. The page's own menus (the file tree,
// the images) are drawn by the page and never reach this menu.
//
// Threads: the GTK main thread.

#include <webkit2/webkit2.h>

#include <string_view>

namespace tolvane::shell {

// Removes the items that are not editing items, and the separators left at
// either end or side by side. `link_uri` is the link under the pointer ("" for
// none): one of the application's own pages is an internal address, so its
// copy item goes too. Returns true when nothing is left to show.
bool keep_editing_items(WebKitContextMenu* menu, std::string_view link_uri);

}  // namespace tolvane::shell
