// Document URIs: the folder of the file a document's URI names, where its programs are looked up.
#pragma once

#include <string>

// The folder of a "file:" URI's path, percent escapes decoded; empty (the current directory)
// for any other URI, such as an editor's unsaved "untitled:" buffer.
std::string uri_folder(const std::string& uri);
