// Linked in when the program is built without its window, for headless use only.
#include "platform/desktop_backend.h"

std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions&, std::string* error) {
    *error =
        "this build has no window (configured with VELKOR2_DESKTOP=OFF); run it with --headless";
    return nullptr;
}
