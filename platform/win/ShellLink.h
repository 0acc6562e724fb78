#pragma once
// Shell links as freedesktop .desktop files. A link saved under a ".lnk" name is written with the
// ".desktop" extension instead, so that creating and deleting use the same file name
// (ShellLinkFileName).

#include <string>

namespace winapi {

constexpr const char* ShellLinkExtension = ".desktop";
// The file a link of this name is saved as: ".lnk" (or no extension) becomes ".desktop".
std::string ShellLinkFileName(const std::string& linkFile);

class TShellLink {
public:
    void SetPath(const std::string& path) { FPath = path; }
    void SetArguments(const std::string& arguments) { FArguments = arguments; } // Windows-quoted
    void SetDescription(const std::string& description) { FDescription = description; }
    void SetWorkingDirectory(const std::string& directory) { FWorkingDirectory = directory; }
    void SetIconLocation(const std::string& icon) { FIcon = icon; }
    const std::string& GetPath() const { return FPath; }

    // The desktop entry's text; the name shown is the link file's name without its extension.
    std::string ToDesktopEntry(const std::string& name) const;
    // Writes the entry (replacing an existing file) and marks it executable, as desktops expect of
    // launchers. Raises EFCreateError or EWriteError on failure.
    void Save(const std::string& linkFile) const;

private:
    std::string FPath, FArguments, FDescription, FWorkingDirectory, FIcon;
};

} // namespace winapi
