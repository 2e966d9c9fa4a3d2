// Reading a file whole, as the media loaders and the line reader take it in. Only a
// regular file is read, through any symbolic links that lead to one: a FIFO, a
// device or a folder in a media file's place is refused at once, never waited on and
// never read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "large_buffer.h"

namespace kit {

// Reads the whole file at `path`. False, with the reason, when it cannot be opened or
// read, is no regular file or holds more than `limit` bytes. A file whose folder is
// not there gives that folder and the working directory as the reason, once: for the
// files looked for in the same folder after it the reason is empty, and the caller
// logs nothing more. Room that cannot be had throws std::bad_alloc, as any
// allocation does.
bool ReadWholeFile(const std::string& path, std::size_t limit, LargeVector<uint8_t>& bytes,
                   std::string& reason);

}  // namespace kit
