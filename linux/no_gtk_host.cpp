// Linked in when the program is built without its window, for headless use only.
#include "hosts/gtk/gtk_host.h"

std::unique_ptr<Host> CreateGtkHost(const GtkHostOptions&, std::string* error) {
    *error =
        "this build has no window (configured with VELKOR2_DESKTOP=OFF); run it with --headless";
    return nullptr;
}
