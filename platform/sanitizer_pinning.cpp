// The sanitizer build's pinning of the libraries, called by the desktop host as it
// closes. The leak check at exit counts as leaked what no loaded library still holds.
// Closing the display unloads the system's GL driver, and blocks that only the
// driver knew of would then be reported as the game's: in the sanitizer build every
// library loaded by then stays loaded until the process ends.
#include "sanitizer_pinning.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace kit {

void KeepLibrariesLoaded() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (info->dlpi_name && info->dlpi_name[0]) {
          static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
        }
        return 0;
      },
      &names);
  for (const std::string& name : names)
    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace kit
