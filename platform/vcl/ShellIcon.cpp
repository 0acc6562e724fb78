/*
 * Finds the icon of an executable through the desktop entries. ExtractAssociatedIcon makes the
 * file name canonical, searches the application folders for an entry that starts the same program,
 * and loads the icon it names from a file or the icon theme, falling back to the generic
 * executable icon. The pixels are then converted into a bitmap for the caller's TIcon. The loading
 * functions return a new pixbuf reference, or null, which their caller has to release.
 */
#include "platform/vcl/ShellIcon.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vcl {

namespace {

namespace fs = std::filesystem;

// Both sides of the program comparison pass through here, so symbolic links and ".." do not hide a
// match: /usr/bin/../bin/app becomes /usr/bin/app. If resolving fails, the path is used as it
// stands.
std::string Canonical(const std::string& path) {
    std::error_code error;
    const fs::path result = fs::weakly_canonical(path, error);
    return error ? path : result.string();
}

// The order is the precedence: the user's own folder comes first, so an entry there wins over a
// system-wide one for the same program.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    folders.push_back(std::string(g_get_user_data_dir()) + "/applications");
    const char* root = std::getenv("PLATFORM_SYSTEM_ROOT");
    // A variable that is set but empty counts as unset.
    if (root && *root)
        folders.push_back(std::string(root) + "/usr/local/share/applications");
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders.push_back(std::string(*dir) + "/applications");
    return folders;
}

// The program a command line of a desktop entry starts, as a canonical path ("" when none).
std::string ProgramOf(const std::string& commandLine) {
    gchar** argv = nullptr;
    // Shell parsing honours quotes: "/opt/My App/run" %f yields /opt/My App/run. When it fails,
    // argv holds nothing to free.
    if (commandLine.empty() || !g_shell_parse_argv(commandLine.c_str(), nullptr, &argv, nullptr))
        return "";
    std::string program = argv[0] ? argv[0] : "";
    g_strfreev(argv);
    // A bare name is looked up in PATH, as a launch would do; a name not found there becomes empty
    // and so matches no program.
    if (!program.empty() && program.find('/') == std::string::npos) {
        gchar* found = g_find_program_in_path(program.c_str());
        program = found ? found : "";
        g_free(found);
    }
    return program.empty() ? "" : Canonical(program);
}

std::string ReadEntryKey(GKeyFile* file, const char* key) {
    // A missing key gives null, which becomes an empty string; g_free accepts null.
    gchar* value = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

// The Icon value of the first desktop entry that starts program.
std::string DesktopEntryIcon(const std::string& program) {
    // program must not be empty, because ProgramOf returns "" for an entry without a usable
    // command and the two would match.
    for (const std::string& folder : ApplicationFolders()) {
        std::error_code error;
        fs::directory_iterator it(folder, error), end;
        // The error code keeps a missing or unreadable folder from throwing; the search goes on
        // with the next folder.
        for (; !error && it != end; it.increment(error)) {
            if (it->path().extension() != ".desktop")
                continue;
            GKeyFile* file = g_key_file_new();
            std::string icon;
            if (g_key_file_load_from_file(file, it->path().c_str(), G_KEY_FILE_NONE, nullptr) &&
                (ProgramOf(ReadEntryKey(file, G_KEY_FILE_DESKTOP_KEY_EXEC)) == program ||
                 ProgramOf(ReadEntryKey(file, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC)) == program))
                icon = ReadEntryKey(file, G_KEY_FILE_DESKTOP_KEY_ICON);
            g_key_file_free(file);
            // A matching entry without an icon does not end the search; a later one may name it.
            if (!icon.empty())
                return icon;
        }
    }
    return "";
}

// The caller must not release the result: GTK owns the default theme, and the other is kept for
// the life of the process.
GtkIconTheme* IconTheme() {
    if (gdk_display_get_default())
        return gtk_icon_theme_get_default();
    // Without a display: a theme of our own over the same folders (hicolor and the fallbacks).
    static GtkIconTheme* own = gtk_icon_theme_new();
    return own;
}

GdkPixbuf* LoadNamedIcon(std::string name, int size) {
    // Theme lookups take names without an extension, so "app.png" is looked up as "app". A name
    // that is nothing but a suffix is left alone.
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            name.erase(name.size() - s.size());
    }
    GtkIconTheme* theme = IconTheme();
    // Icons installed since the last look (by an installer, say) are seen.
    gtk_icon_theme_rescan_if_needed(theme);
    return gtk_icon_theme_load_icon(theme, name.c_str(), size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
}

GdkPixbuf* LoadIcon(const std::string& icon, int size) {
    if (icon.empty())
        return nullptr;
    // An absolute path names a picture file, which is scaled to fit the square with its
    // proportions kept; other values are theme names.
    if (icon.front() == '/')
        return gdk_pixbuf_new_from_file_at_size(icon.c_str(), size, size, nullptr);
    return LoadNamedIcon(icon, size);
}

// 8-bit RGB(A) pixels into a 32-bit bitmap with straight alpha.
void PixbufToIcon(GdkPixbuf* pixbuf, TIcon& icon) {
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afDefined);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows can be padded, so each one starts at a multiple of the stride, not of width times
        // channels.
        const guchar* from = pixels + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* to = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, from += channels, to += 4) {
            // The bitmap stores blue first: an RGB pixel 10, 20, 30 without alpha is written as
            // 30, 20, 10, 255.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = alpha ? from[3] : 255;
        }
    }
    // Transparent is the caller's setting, so it is read before Assign and put back afterwards.
    const bool transparent = icon.Transparent();
    icon.Assign(bitmap);
    icon.SetTransparent(transparent);
}

} // namespace

// On a false return the icon has not been touched. A size of zero or less means 32 pixels.
bool ExtractAssociatedIcon(const std::string& fileName, TIcon& icon, int size) {
    std::error_code error;
    if (fileName.empty() || !fs::is_regular_file(fileName, error))
        return false;
    if (size <= 0)
        size = 32;
    GdkPixbuf* pixbuf = LoadIcon(DesktopEntryIcon(Canonical(fileName)), size);
    if (!pixbuf)
        pixbuf = LoadNamedIcon("application-x-executable", size);
    // PixbufToIcon reads one byte per channel and at least three channels per pixel, so other
    // layouts are turned away here.
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
        if (pixbuf)
            g_object_unref(pixbuf);
        return false;
    }
    PixbufToIcon(pixbuf, icon);
    g_object_unref(pixbuf);
    return true;
}

} // namespace vcl
