// File names at the edge between the host and the screen: UTF-8 on the
// host, code page 865 in the system's texts.  Paths are kept as the host's
// exact bytes and converted only to be shown or when a name is typed.
#pragma once

#include <string>

// A host name as code page 865 text; bytes that are not valid UTF-8, and
// characters that have no byte in code page 865, show as '?'.
std::string host_name_to_screen(const std::string& host);
// Typed code page 865 text as a host name in UTF-8.
std::string screen_text_to_host_name(const std::string& typed);
// A host path as the screen shows it in width cells: whole when it fits,
// else its end after "...", so that the file name stays in view.
std::string path_for_screen(const std::string& host_path, int width);
