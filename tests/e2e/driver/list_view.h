// What the test driver reads of a list view in another process.
#pragma once

#include <windows.h>

#include <string>

// The list view's items as JSON: {"count": N, "items": [{"texts": [one per column], "selected":
// B}, ...]}, or {"count": N} alone when countOnly is set. The texts are read through a buffer
// placed in the list view's own process, since list view messages carry pointers that are not
// carried across processes; a failure there is reported as {"error": ...}.
std::string DescribeListView(HWND list, bool countOnly);
