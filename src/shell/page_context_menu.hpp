#pragma once
// The webview's own context menu, trimmed to what belongs to the application:
// the editing and spelling items a text field offers (cut, copy, paste, select
// all, the spelling guesses, input methods, emoji). A browser's items (back,
// forward, reload, stop, opening or downloading a link, an image or a frame in
// another window, and the inspector) go. The page's own menus (the file tree,
// the images) are drawn by the page and never reach this menu.
//
// Threads: the GTK main thread.

#include <webkit2/webkit2.h>

namespace tolvane::shell {

// Removes the items that are not editing items, and the separators left at
// either end or side by side. Returns true when nothing is left to show.
bool keep_editing_items(WebKitContextMenu* menu);

}  // namespace tolvane::shell
