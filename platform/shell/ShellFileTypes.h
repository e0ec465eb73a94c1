// The program's document type registered with the desktop: a shared-mime-info
// package for the extension and a desktop entry of the program that opens
// it, in the user's data folder, refreshed at every start.
#pragma once

#include "platform/core/Types.h"

#include <string>

namespace vel {

struct ShellFileType {
    std::string programPath;  // code page 932, absolute
    std::string extension;    // ".vlm"
    std::string typeId;       // "Velmoria": names the MIME type and the files
    std::string typeName;     // shown by file managers (code page 932)
    std::string appName;      // the program's name in menus (code page 932)
};

// The MIME type of a type id: "application/x-" + the id made safe.
std::string ShellMimeType(const std::string& typeId);

// Writes $XDG_DATA_HOME/mime/packages/<id>.xml and
// $XDG_DATA_HOME/applications/<id>.desktop (Exec= the program with %f,
// MimeType= the type), then refreshes the desktop's caches with
// update-mime-database and update-desktop-database when they are installed.
// False when a file could not be written; a missing tool is no failure.
bool RegisterShellFileType(const ShellFileType& type);

// The framework's document string ("title\ndoc\nnew\nfilter\n.ext\nid\nname")
// of a document type that the application registers with the desktop.
void AddShellDocumentString(const char* docString);
// Registers every document type added so far for the running program.
bool RegisterShellDocumentTypes(const char* appName);

} // namespace vel
