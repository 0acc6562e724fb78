#pragma once
// Shell links as freedesktop .desktop files. A link saved under a ".lnk" name is written with the
// ".desktop" extension instead, so that creating and deleting use the same file name
// (ShellLinkFileName). What a desktop entry has no key for (the icon's index in its file, the
// application user-model identifier of the link's property store) is kept in "X-" keys.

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
    void SetIconLocation(const std::string& icon, int index = 0) {
        FIcon = icon;
        FIconIndex = index;
    }
    // The menu categories of the entry ("Categories", each followed by ";"); none when empty.
    void SetCategories(const std::string& categories) { FCategories = categories; }
    // The property store's application user-model identifier ("X-AppUserModelID"). False, with the
    // link unchanged, for an identifier the store does not take: one holding a NUL character.
    bool SetAppUserModelID(const std::string& id);
    const std::string& GetPath() const { return FPath; }
    const std::string& GetIconLocation(int& index) const {
        index = FIconIndex;
        return FIcon;
    }
    const std::string& GetAppUserModelID() const { return FAppUserModelID; }

    // The desktop entry's text; the name shown is the link file's name without its extension.
    std::string ToDesktopEntry(const std::string& name) const;
    // Writes the entry (replacing an existing file) and marks it executable, as desktops expect of
    // launchers. Raises EFCreateError or EWriteError on failure.
    void Save(const std::string& linkFile) const;

private:
    std::string FPath, FArguments, FDescription, FWorkingDirectory, FIcon, FAppUserModelID, FCategories;
    int FIconIndex = 0;
};

} // namespace winapi
