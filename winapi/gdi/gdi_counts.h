// Live GDI objects and misuse, for tests and for the end-of-run check.
#pragma once

int LiveMemoryDCs();  // memory device contexts not yet deleted
int LiveBitmaps();    // bitmaps not yet deleted
int GdiMisuses();     // double frees and uses of freed objects reported so far
