#pragma once
// The web view's own context menu, cut down to what belongs in this application: copying a
// selection and the editing items of a field. Nothing that navigates, reloads or opens something
// in the view (Back, Reload, Open Link in New Window, Download…) is offered: the page's state would
// be thrown away or leave the application's own pages.

#include <webkit2/webkit2.h>

#include <string>

namespace vantorix::shell {

// Removes every other item, and separators left at an end or next to another. Answers the kept
// items' names, joined by ", "; empty when nothing is left and no menu should be shown.
std::string keep_editing_items(WebKitContextMenu* menu);

}  // namespace vantorix::shell
