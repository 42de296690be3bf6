// Linked in only while this build has no desktop window.
#include "platform/desktop_backend.h"

std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions&, std::string* error)
{
    *error = "the desktop window is not built yet";
    return nullptr;
}
