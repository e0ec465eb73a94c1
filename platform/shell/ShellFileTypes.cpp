/*
 * Registers document types with the desktop by writing a MIME package and a desktop entry for
 * each. AddShellDocumentString collects document strings in a list shared by the whole process,
 * and RegisterShellDocumentTypes later splits each one and passes it to RegisterShellFileType, so
 * the strings must be added first. Texts arrive in code page 932 and are converted to UTF-8 before
 * they are written. The list has no lock and is not emptied, so a repeated registration goes
 * through the same types again.
 */
#include "platform/shell/ShellFileTypes.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/DesktopEntry.h"

#include <vector>

namespace vel {

namespace {

std::vector<std::string> g_docStrings;

// Lower-case letters, digits and '-' only, so the name is safe in a path
// and a MIME type.
std::string SafeId(const std::string& id)
{
    // "My Type_2" becomes "my-type-2"; characters outside the listed ones are dropped. If nothing
    // remains, "document" stands in, so the file names and the MIME type do not end up without an
    // id.
    std::string out;
    for (char c : id) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            out += c;
        else if (c == '.' || c == '_' || c == ' ')
            out += '-';
    }
    return out.empty() ? std::string("document") : out;
}

// Single quotes are left alone because the attributes this text goes into are delimited by double
// quotes.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Text that cannot be converted gives an empty string, not a partial one.
std::string Utf8(const std::string& cp932)
{
    std::string out;
    return Cp932ToUtf8(cp932, out) ? out : std::string();
}

std::vector<std::string> Fields(const std::string& docString)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t end = docString.find('\n', start);
        fields.push_back(docString.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Padding or cutting to seven entries lets the caller read indexes 4 to 6 without a check.
    // "a\nb" yields "a", "b" and five empty fields.
    fields.resize(7);
    return fields;
}

} // namespace

std::string ShellMimeType(const std::string& typeId) { return "application/x-" + SafeId(typeId); }

bool RegisterShellFileType(const ShellFileType& type)
{
    std::string program;
    // The extension needs its dot and at least one more character, and the program must be an
    // absolute host path. These checks and the one on the glob come before the first write, so a
    // rejected type leaves no files behind.
    if (type.extension.size() < 2 || type.extension[0] != '.' || !HostPathFromCp932(type.programPath.c_str(), program) ||
        program.empty() || program[0] != '/')
        return false;
    const std::string id = SafeId(type.typeId);
    const std::string mime = ShellMimeType(type.typeId);
    const std::string data = XdgDataHome();
    std::string glob;
    for (char c : type.extension.substr(1)) {
        // A glob of the extension's own characters only.
        if (c == '*' || c == '?' || c == '[' || c == '/' || c == '"' || c == '<' || c == '&')
            return false;
        glob += c;
    }

    // The extension ".vlm" yields the pattern "*.vlm". The MIME type here has to match the
    // MimeType of the desktop entry below, as that is what links the extension to the program;
    // both use the same mime string.
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + mime + "\">\n"
        "    <comment>" + XmlEscape(Utf8(type.typeName.empty() ? type.typeId : type.typeName)) + "</comment>\n"
        "    <glob pattern=\"*." + XmlEscape(Utf8(glob)) + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    DesktopEntry entry;
    entry.name = Utf8(type.appName.empty() ? type.typeId : type.appName);
    // The program path is an argument of its own, so DesktopEntryText quotes it where needed; %f
    // then stands for the file being opened.
    entry.exec = {program};
    entry.execFieldCode = "%f";
    entry.mimeType = mime + ";";

    const std::string packages = data + "/mime/packages";
    const std::string applications = data + "/applications";
    // The flags tell new content from identical content, so a start that changes nothing runs no
    // cache tool.
    bool packageChanged = false, entryChanged = false;
    if (!MakeFolders(packages) || !MakeFolders(applications) ||
        !WriteFileWhole(packages + "/" + id + ".xml", package, &packageChanged) ||
        !WriteFileWhole(applications + "/" + id + ".desktop", DesktopEntryText(entry), &entryChanged))
        return false;
    // The caches follow when the tools are there; without them the desktop
    // reads the files on its own or not at all, which is no failure here.
    if (packageChanged)
        RunDesktopTool("update-mime-database", data + "/mime");
    if (entryChanged)
        RunDesktopTool("update-desktop-database", applications);
    return true;
}

void AddShellDocumentString(const char* docString)
{
    if (docString)
        g_docStrings.push_back(docString);
}

bool RegisterShellDocumentTypes(const char* appName)
{
    char program[MAX_PATH];
    if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0)
        return false;
    bool ok = true;
    for (const std::string& docString : g_docStrings) {
        std::vector<std::string> f = Fields(docString);
        // filterExt, regFileTypeId and regFileTypeName.
        if (f[4].empty() || f[5].empty())
            continue;
        ShellFileType type;
        type.programPath = program;
        type.extension = f[4];
        type.typeId = f[5];
        type.typeName = f[6];
        type.appName = appName ? appName : f[5];
        // The call stands before "&& ok" so that one failed type does not keep the later ones from
        // being registered.
        ok = RegisterShellFileType(type) && ok;
    }
    return ok;
}

} // namespace vel
