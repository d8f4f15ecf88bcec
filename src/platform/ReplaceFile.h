// ReplaceFile: writes a whole file so that it is either the new text or, on any failure, what
// it was before; never half written. The text goes to a new file beside it, is flushed to the
// disk and then takes the old one's place. A path that is not a regular file (a folder, a
// named pipe, a device) is refused without being opened, so writing never waits for a reader.
//
// Thread contract: none; the calling thread writes.
#pragma once

#include <string>
#include <string_view>

namespace wirbelix {

// Writes bytes as the file at path. On failure returns false and says why in German in *why
// ("der Ordner ist schreibgeschützt" and the like, from the system's error).
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace wirbelix
