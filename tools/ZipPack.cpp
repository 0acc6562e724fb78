// Build-time ZIP packer: writes the same archive for the same input, byte for byte.
//
//   ZipPack <output.zip> slash|backslash [?]<name>=<path> ...
//
// Each item puts a file or a whole folder (recursively, folder entries included) under <name> in
// the archive; the separator ("/" or "\") joins the names of nested entries. An item starting with
// "?" is left out quietly when its path does not exist; an empty <name> packs the contents of a
// folder at the top of the archive. Entries are sorted by name, stamped with a
// fixed time, stored with Unix modes (0755 for folders and executables, 0644 otherwise) and
// deflated at level 9.

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string Name;
    fs::path Source;
    bool Folder;
    bool Executable;
};

bool IsExecutable(const fs::path& path) {
    const auto perms = fs::status(path).permissions();
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

void Collect(const std::string& name, const fs::path& path, const std::string& separator,
             std::vector<Entry>& entries) {
    if (!fs::is_directory(path)) {
        entries.push_back({name, path, false, IsExecutable(path)});
        return;
    }
    entries.push_back({name + separator, path, true, true});
    for (const auto& child : fs::directory_iterator(path))
        Collect(name + separator + child.path().filename().string(), child.path(), separator, entries);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ZipPack: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return Fail("usage: ZipPack <output.zip> slash|backslash [?]<name>=<path> ...");
    const std::string output = argv[1];
    std::string separator = argv[2];
    if (separator == "slash")
        separator = "/";
    else if (separator == "backslash")
        separator = "\\";
    if (separator != "/" && separator != "\\")
        return Fail("the separator must be slash (/) or backslash (\\)");

    std::vector<Entry> entries;
    for (int i = 3; i < argc; ++i) {
        std::string item = argv[i];
        const bool optional = !item.empty() && item[0] == '?';
        if (optional)
            item.erase(0, 1);
        const size_t at = item.find('=');
        if (at == std::string::npos)
            return Fail("bad item '" + item + "': expected <name>=<path>");
        const fs::path path = item.substr(at + 1);
        if (!fs::exists(path)) {
            if (optional)
                continue;
            return Fail("missing " + path.string());
        }
        const std::string name = item.substr(0, at);
        if (!name.empty())
            Collect(name, path, separator, entries);
        else if (fs::is_directory(path)) // an empty name packs a folder's contents at the top
            for (const auto& child : fs::directory_iterator(path))
                Collect(child.path().filename().string(), child.path(), separator, entries);
        else
            return Fail("bad item '" + item + "': an empty name needs a folder");
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].Name == entries[i - 1].Name)
            return Fail("duplicate entry " + entries[i].Name);

    // DOS times are local: pin the zone so the stamp does not depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    const time_t stamp = 946684800; // 2000-01-01 00:00:00 UTC

    std::error_code ignored;
    fs::remove(output, ignored);
    if (entries.empty()) {
        // libzip writes no file for an empty archive; an empty archive is its end record alone.
        static const char end[22] = {'P', 'K', 5, 6};
        FILE* file = std::fopen(output.c_str(), "wb");
        const bool ok = file && std::fwrite(end, 1, sizeof end, file) == sizeof end;
        if (file)
            std::fclose(file);
        return ok ? 0 : Fail("cannot write " + output);
    }
    int code = 0;
    zip_t* archive = zip_open(output.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive)
        return Fail("cannot create " + output);
    for (const Entry& entry : entries) {
        zip_source_t* source = entry.Folder ? zip_source_buffer(archive, nullptr, 0, 0)
                                            : zip_source_file(archive, entry.Source.c_str(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            return Fail("cannot add " + entry.Source.string() + ": " + reason);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const unsigned mode = entry.Folder ? 040755 : entry.Executable ? 0100755 : 0100644;
        if (zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode << 16) != 0 ||
            zip_file_set_mtime(archive, i, stamp, 0) != 0 ||
            zip_set_file_compression(archive, i, entry.Folder ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0) {
            zip_discard(archive);
            return Fail("cannot set the attributes of " + entry.Name);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        return Fail("cannot write " + output + ": " + reason);
    }
    return 0;
}
