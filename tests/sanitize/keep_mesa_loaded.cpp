// Under AddressSanitizer: Mesa's EGL and its software driver are opened once more, never to be unloaded, so
// that they stay mapped after the window that brought them in is gone. What they allocate at window creation
// and never free (not ours) then still names its module at the leak check, where tests/sanitize/lsan.supp
// matches it; unloaded, those frames read as an unknown module that no suppression can name.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

namespace {

[[maybe_unused]] const bool kMesaKept = [] {
  for (const char* lib : {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  return true;
}();

}  // namespace
#endif
