/*
 * Turns a link's fields into the text of a desktop entry and stores it as an executable file. Save
 * settles the file name first, takes the shown name from it and has ToDesktopEntry build the text.
 * The program path and its arguments pass through two layers: ExecArgument quotes each for the
 * Exec key, then EscapeValue escapes the joined line as a key value. That order matters, because a
 * reader undoes the value layer first.
 */
#include "platform/win/ShellLink.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Shell.h"

#include <sys/stat.h>

namespace winapi {

namespace {

// A string value of a desktop entry: "\" doubled and line breaks, tabs as escapes.
std::string EscapeValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of the Exec key: quoted when it holds a reserved character, with ", `, $ and backslash
// escaped inside the quotes; "%" doubled (field codes). The value escaping comes on top.
std::string ExecArgument(const std::string& arg) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted as well, giving "", since it would otherwise vanish between the
    // blanks of the Exec line.
    const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    if (quote)
        out += '"';
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    if (quote)
        out += '"';
    return out;
}

} // namespace

std::string ShellLinkFileName(const std::string& linkFile) {
    const std::string ext = rtl::ExtractFileExt(linkFile);
    if (rtl::SameText(ext, ShellLinkExtension))
        return linkFile;
    if (rtl::SameText(ext, ".lnk"))
        return rtl::ChangeFileExt(linkFile, ShellLinkExtension);
    // Any other extension counts as part of the name: tool.v2 becomes tool.v2.desktop, while
    // tool.LNK becomes tool.desktop.
    return linkFile + ShellLinkExtension;
}

bool TShellLink::SetAppUserModelID(const std::string& id) {
    if (id.find('\0') != std::string::npos)
        return false;
    FAppUserModelID = id;
    return true;
}

std::string TShellLink::ToDesktopEntry(const std::string& name) const {
    // Through both layers a backslash grows fourfold: the path /a\b is "/a\\b" at this point and
    // "/a\\\\b" in the finished text.
    std::string exec = ExecArgument(FPath);
    // The Windows quoting is undone here and each argument quoted anew, so the text "a b" c stays
    // two arguments.
    for (const std::string& arg : ParseCommandLine(FArguments))
        exec += " " + ExecArgument(arg);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeValue(name.empty() ? rtl::ExtractFileName(FPath) : name) + "\n";
    if (!FDescription.empty())
        text += "Comment=" + EscapeValue(FDescription) + "\n";
    text += "Exec=" + EscapeValue(exec) + "\n";
    if (!FWorkingDirectory.empty())
        text += "Path=" + EscapeValue(rtl::ExcludeTrailingPathDelimiter(FWorkingDirectory)) + "\n";
    // An icon that is not an absolute path is left out, and its index with it.
    if (!FIcon.empty() && FIcon[0] == '/') {
        text += "Icon=" + EscapeValue(FIcon) + "\n";
        if (FIconIndex != 0)
            text += "X-IconIndex=" + std::to_string(FIconIndex) + "\n";
    }
    text += "Terminal=false\n";
    if (!FCategories.empty())
        text += "Categories=" + EscapeValue(FCategories) + "\n";
    if (!FAppUserModelID.empty())
        text += "X-AppUserModelID=" + EscapeValue(FAppUserModelID) + "\n";
    return text;
}

void TShellLink::Save(const std::string& linkFile) const {
    const std::string file = ShellLinkFileName(linkFile);
    const std::string name = rtl::ChangeFileExt(rtl::ExtractFileName(file), "");
    rtl::WriteFileAtomically(file, ToDesktopEntry(name));
    chmod(file.c_str(), 0755);
}

} // namespace winapi
