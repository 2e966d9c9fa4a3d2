// The hook through which the desktop host keeps the system's libraries loaded in the
// sanitizer build (sanitizer_pinning.cpp, linked only into that build); in every
// other build it does nothing.
#pragma once

namespace kit {

// Called by the desktop host as it closes, before SDL can unload any library.
void KeepLibrariesLoaded();

}  // namespace kit
