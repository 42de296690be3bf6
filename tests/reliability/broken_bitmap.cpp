// The program's own bitmaps with resource 110 cut short, for a program that must refuse to
// start on a broken embedded bitmap.
#include "resources/embedded_resources.h"

// The built-in table, renamed when this program is built.
const EmbeddedResource* BuiltInBitmapResource(int id);

const EmbeddedResource* FindBitmapResource(int id) {
    static EmbeddedResource cut_short;
    const EmbeddedResource* resource = BuiltInBitmapResource(id);
    if (id != 110 || resource == nullptr) return resource;
    cut_short = *resource;
    cut_short.size = 100;
    return &cut_short;
}
