/*
 * Keeps each registry hive in a text file and answers reads from a parsed tree of it. Reads take a
 * shared tree from Snapshot, which loads the file again when its stamp differs from the cached
 * one, and fall back on the desktop's own answers for what the tree lacks. Changes pass through
 * Change, which locks the hive, edits a tree, writes the complete file and then caches that tree.
 * The lock file orders writers across threads and processes, while CacheLock guards the cache
 * inside this process. The file lock is taken first, then CacheLock.
 */
#include "platform/win/RegistryStore.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/DesktopSettings.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace winapi {

// ---- names and the tree ----

bool SameRegName(const std::string& a, const std::string& b) {
    // Two ASCII names of equal length are settled here without building folded copies. Names of
    // different length still go on to the folding, because it can change the length: the Kelvin
    // sign takes 3 bytes and folds to the single letter "k".
    if (a.size() == b.size()) {
        bool ascii = true, same = true;
        for (size_t i = 0; i < a.size() && same; ++i) {
            const unsigned char x = a[i], y = b[i];
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            same = g_ascii_tolower(x) == g_ascii_tolower(y);
        }
        // A difference found before any non-ASCII byte also ends here, with same already false.
        if (ascii)
            return same;
    }
    return FoldRegName(a) == FoldRegName(b);
}

std::string FoldRegName(const std::string& name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The validation also refuses zero bytes inside the name, at which the C string returned below
    // would otherwise be cut short.
    if (ascii || !g_utf8_validate(name.data(), name.size(), nullptr)) {
        // Not UTF-8: only the ASCII letters fold, every other byte stands as it is.
        std::string folded = name;
        for (char& c : folded)
            c = g_ascii_tolower(c);
        return folded;
    }
    gchar* text = g_utf8_casefold(name.data(), name.size());
    std::string folded = text;
    g_free(text);
    return folded;
}

// Searches in order and returns a pointer that the tree still owns. The node itself stays in place
// when SubKeys grows, because the vector holds pointers, but it is gone once the key is erased.
TRegKeyNode* TRegKeyNode::FindSubKey(const std::string& name) const {
    for (const auto& key : SubKeys)
        if (SameRegName(key->Name, name))
            return key.get();
    return nullptr;
}

// The pointer refers into the Values vector, so adding or removing a value of this key makes it
// invalid.
TRegValue* TRegKeyNode::FindValue(const std::string& name) {
    for (TRegValue& value : Values)
        if (SameRegName(value.Name, name))
            return &value;
    return nullptr;
}

const TRegValue* TRegKeyNode::FindValue(const std::string& name) const {
    // Casting const away is allowed here because the other overload only searches and its result
    // becomes const again.
    return const_cast<TRegKeyNode*>(this)->FindValue(name);
}

// Copies the whole subtree, so the copy shares no node with the original and either can be changed
// or deleted alone.
std::unique_ptr<TRegKeyNode> TRegKeyNode::Clone() const {
    auto copy = std::make_unique<TRegKeyNode>();
    copy->Name = Name;
    copy->Values = Values;
    for (const auto& key : SubKeys)
        copy->SubKeys.push_back(key->Clone());
    return copy;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        // Empty components are skipped: "\A\\B\" gives "A" and "B", and both "" and "\" give no
        // parts, which stands for the hive's root.
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// ---- the file format ----
// "#" comment lines; "K<TAB>path" starts a key (components joined by "\"); "V<TAB>name<TAB>type<TAB>data"
// adds a value to the last key. Text is escaped as %XX for "%" and control characters, so tabs and
// line ends never occur inside a field. DWORD and QWORD data are decimal, binary data hexadecimal.

namespace {

// GenerationOf compares this text byte for byte. It starts with "#" so that ParseHive skips the
// line as a comment.
const char* const Header = "# registry hive, format 1, generation ";

void AppendEscaped(std::string& out, std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    // The unsigned type matters: as negative chars, the bytes from 0x80 up would pass for control
    // characters. They are written as they are, so UTF-8 names stay readable, while a tab becomes
    // %09 and "%" becomes %25.
    for (unsigned char c : text) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Takes lower-case digits too, although the writers here produce only upper case. Any other
// character gives -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses AppendEscaped. When it returns false, out may hold a part of the text and must not be
// used.
bool Unescape(std::string_view text, std::string& out) {
    if (text.find('%') == std::string_view::npos) {
        out.assign(text);
        return true;
    }
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is refused.
        if (i + 2 >= text.size())
            return false;
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// An empty text is valid and gives empty data; an odd number of digits or a character that is no
// digit fails.
bool FromHex(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// These names are written into the hive files. Renaming one makes the lines already saved with it
// unreadable.
const std::pair<TRegValueType, const char*> TypeNames[] = {
    {REG_NONE, "NONE"},     {REG_SZ, "SZ"},       {REG_EXPAND_SZ, "EXPAND_SZ"},
    {REG_BINARY, "BINARY"}, {REG_DWORD, "DWORD"}, {REG_MULTI_SZ, "MULTI_SZ"},
    {REG_QWORD, "QWORD"}};

std::string TypeName(TRegValueType type) {
    for (const auto& [t, name] : TypeNames)
        if (t == type)
            return name;
    // A type outside the table is saved as its number, which ParseType reads back, so values of
    // unknown types survive a save.
    return std::to_string(static_cast<uint32_t>(type));
}

bool ParseType(std::string_view text, TRegValueType& type) {
    for (const auto& [t, name] : TypeNames) {
        if (text == name) {
            type = t;
            return true;
        }
    }
    // The length limit and the digit check come before the conversion, because stoul throws on
    // text without a number or out of range.
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    type = static_cast<TRegValueType>(std::stoul(std::string(text)));
    return true;
}

bool IsText(TRegValueType type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

void AppendValue(std::string& out, const TRegValue& value) {
    out += "V\t";
    AppendEscaped(out, value.Name);
    out += '\t';
    out += TypeName(value.Type);
    out += '\t';
    if (IsText(value.Type)) {
        AppendEscaped(out, value.Data);
    } else if ((value.Type == REG_DWORD && value.Data.size() == 4) ||
               (value.Type == REG_QWORD && value.Data.size() == 8)) {
        uint64_t number = 0;
        for (size_t i = 0; i < value.Data.size(); ++i)
            number |= static_cast<uint64_t>(static_cast<unsigned char>(value.Data[i])) << (8 * i);
        out += std::to_string(number);
    } else {
        // The "x" tells hexadecimal data from a decimal number, so DecodeData does not mistake x10
        // for ten. Empty data is a lone "x".
        out += 'x';
        out += ToHex(value.Data);
    }
    out += '\n';
}

// Mirrors the three forms AppendValue writes; a change to one needs the same change in the other.
// A false result makes ParseHive count the line as damaged.
bool DecodeData(TRegValueType type, std::string_view text, std::string& data) {
    if (IsText(type))
        return Unescape(text, data);
    if (!text.empty() && text[0] == 'x')
        return FromHex(text.substr(1), data);
    // 20 digits are enough for the largest 64-bit number, 18446744073709551615.
    if ((type != REG_DWORD && type != REG_QWORD) || text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would be
    // taken for this one.
    errno = 0;
    const unsigned long long number = std::strtoull(std::string(text).c_str(), nullptr, 10);
    if (errno != 0 || (type == REG_DWORD && number > 0xFFFFFFFFull))
        return false;
    const size_t size = type == REG_DWORD ? 4 : 8;
    data.assign(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return true;
}

// Writes the key line even when the key has no values, since an empty key would otherwise vanish
// on the next load. Each subkey repeats its full path, so its line does not depend on the lines
// before it.
void SerializeKey(const TRegKeyNode& key, const std::string& path, std::string& out) {
    out += "K\t";
    AppendEscaped(out, path);
    out += '\n';
    for (const TRegValue& value : key.Values)
        AppendValue(out, value);
    for (const auto& sub : key.SubKeys)
        SerializeKey(*sub, path + "\\" + sub->Name, out);
}

// Splits a line at its first three tabs; returns the number of fields.
size_t SplitTabs(std::string_view line, std::string_view (&parts)[4]) {
    size_t count = 0;
    while (count < 3) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            break;
        parts[count++] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    // The last field takes the rest of the line, including any further tabs.
    parts[count++] = line;
    return count;
}

// Existing keys are matched without regard to case and keep their spelling; only missing ones are
// added, spelled as in parts. Without parts the result is the root itself.
TRegKeyNode* WalkOrCreate(TRegKeyNode& root, const std::vector<std::string>& parts) {
    TRegKeyNode* node = &root;
    for (const std::string& part : parts) {
        TRegKeyNode* next = node->FindSubKey(part);
        if (!next) {
            node->SubKeys.push_back(std::make_unique<TRegKeyNode>());
            next = node->SubKeys.back().get();
            next->Name = part;
        }
        node = next;
    }
    return node;
}

} // namespace

std::string SerializeHive(const TRegKeyNode& root, const std::string& generation) {
    // The generation has to stand on the first line, because GenerationOf looks nowhere else.
    std::string out = std::string(Header) + generation + "\n";
    // The root's values come before the first key line, which is how ParseHive knows that they
    // belong to the root.
    for (const TRegValue& value : root.Values)
        AppendValue(out, value);
    for (const auto& sub : root.SubKeys)
        SerializeKey(*sub, sub->Name, out);
    return out;
}

std::unique_ptr<TRegKeyNode> ParseHive(const std::string& text, int* damagedLines) {
    auto root = std::make_unique<TRegKeyNode>();
    // Until the first key line, values go to the root, matching the order SerializeHive writes.
    TRegKeyNode* current = root.get();
    // Value positions by folded name per key, so a large key loads in linear time.
    std::unordered_map<TRegKeyNode*, std::unordered_map<std::string, size_t>> index;
    int damaged = 0;
    std::string name, data;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Accepts files with CRLF line ends. A carriage return that belongs to the data is not
        // lost, because it is saved as %0D.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        std::string_view parts[4];
        const size_t fields = SplitTabs(line, parts);
        TRegValueType type = REG_NONE;
        if (fields == 2 && parts[0] == "K" && Unescape(parts[1], name)) {
            const auto components = SplitKeyPath(name);
            if (!components.empty()) {
                current = WalkOrCreate(*root, components);
                continue;
            }
        } else if (fields == 4 && parts[0] == "V" && Unescape(parts[1], name) && ParseType(parts[2], type) &&
                   DecodeData(type, parts[3], data)) {
            auto& positions = index[current];
            // The stored position is the one the value gets when it is appended below. Positions
            // stay right because this loop only appends or replaces and never removes, and the
            // node pointers used as keys do not move.
            const auto [it, added] = positions.emplace(FoldRegName(name), current->Values.size());
            if (!added) {
                // A repeated name replaces the earlier value at its old position, so the last line
                // wins and a key never holds two values of the same folded name.
                current->Values[it->second] = TRegValue{std::move(name), type, std::move(data)};
            } else {
                current->Values.push_back(TRegValue{std::move(name), type, std::move(data)});
            }
            continue;
        }
        // Reached by each line that neither branch accepted. Damage does not stop the loading; the
        // count makes Change keep a copy of the file before saving.
        ++damaged;
    }
    if (damagedLines)
        *damagedLines = damaged;
    return root;
}

// Also decides which hives exist: the empty result for an unknown handle is what Snapshot, Change
// and TRegistry test for.
std::string HiveFileName(HKEY hive) {
    const char* name = nullptr;
    switch (hive) {
    case HKEY_CURRENT_USER:
        return GetConfigHome() + "/winreg/HKEY_CURRENT_USER.reg";
    case HKEY_LOCAL_MACHINE:
        name = "HKEY_LOCAL_MACHINE";
        break;
    case HKEY_CLASSES_ROOT:
        name = "HKEY_CLASSES_ROOT";
        break;
    case HKEY_USERS:
        name = "HKEY_USERS";
        break;
    case HKEY_CURRENT_CONFIG:
        name = "HKEY_CURRENT_CONFIG";
        break;
    default:
        return "";
    }
    return GetSystemRoot() + "/var/lib/winreg/" + name + ".reg";
}

bool IsMachineHive(HKEY hive) {
    // Every handle but the current user's counts as machine-wide, unknown ones included.
    return hive != HKEY_CURRENT_USER;
}

// ---- the store ----

namespace RegistryStore {

namespace {

// Every save writes a new random generation into the file's first line. The cache compares it
// instead of file times, which are too coarse to tell two quick saves apart.
std::string NewGeneration() {
    // The generator changes its state on each call, so threads have to take turns.
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    // 16 hexadecimal digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// The generation of the file on disk: empty when the file is missing, "?" when it has none.
std::string GenerationOf(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    // The first line takes 38 characters of header, 16 of generation and a line end, 55 in all. A
    // longer header must still fit this buffer, or no file would yield a generation.
    char buffer[128];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    const std::string_view head(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    const std::string_view header(Header);
    const size_t end = head.find('\n');
    if (head.substr(0, header.size()) != header || end == std::string_view::npos || end <= header.size())
        return "?";
    return std::string(head.substr(header.size(), end - header.size()));
}

// What identifies one version of the file: its generation, and its inode, size and time for files
// edited by other means. "?" never matches: such a file is always read again.
std::string StampOf(const std::string& file) {
    const std::string generation = GenerationOf(file);
    struct stat st;
    // Without a usable generation the file's data adds nothing: an empty stamp means a missing
    // file and "?" forces a reload.
    if (generation.empty() || generation == "?" || stat(file.c_str(), &st) != 0)
        return generation;
    return generation + "/" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Stamp tells which version of the file Root was parsed from, and Damaged how many of its lines
// were unreadable. Root is empty while Change has taken it out.
struct TCachedHive {
    std::string Stamp;
    std::shared_ptr<TRegKeyNode> Root;
    int Damaged = 0;
};

// Guards the map and its entries. A tree that Snapshot has handed out is read without this lock,
// which works because shared trees stay unchanged.
std::mutex CacheLock;
std::map<std::string, TCachedHive> Cache;

// Reads the hive file; a missing or unreadable file is an empty hive.
std::shared_ptr<TRegKeyNode> LoadFile(const std::string& file, int* damaged) {
    std::string text;
    if (!rtl::TryReadFileBytes(file, text)) {
        if (damaged)
            *damaged = 0;
        return std::make_shared<TRegKeyNode>();
    }
    return ParseHive(text, damaged);
}

// The current contents of a hive for reading (shared, never changed in place).
std::shared_ptr<const TRegKeyNode> Snapshot(HKEY hive) {
    const std::string file = HiveFileName(hive);
    if (file.empty())
        return nullptr;
    std::lock_guard<std::mutex> guard(CacheLock);
    TCachedHive& cached = Cache[file];
    // The stamp is taken before the file is read. If the file changes in between, newer contents
    // sit under an older stamp and the next call loads them again; in the other order, old
    // contents could stay cached under the new stamp.
    const std::string stamp = StampOf(file);
    // A missing file has an empty stamp, so its empty tree is reused until a file appears.
    if (!cached.Root || stamp == "?" || cached.Stamp != stamp) {
        cached.Root = LoadFile(file, &cached.Damaged);
        cached.Stamp = stamp;
    }
    return cached.Root;
}

// Gives null as soon as one part is missing, and the root itself for an empty path.
const TRegKeyNode* Find(const TRegKeyNode* root, const std::vector<std::string>& parts) {
    const TRegKeyNode* node = root;
    for (size_t i = 0; node && i < parts.size(); ++i)
        node = node->FindSubKey(parts[i]);
    return node;
}

TRegKeyNode* FindMutable(TRegKeyNode& root, const std::vector<std::string>& parts) {
    // The root comes in as a changeable tree, so casting const away from a node inside it is
    // valid.
    return const_cast<TRegKeyNode*>(Find(&root, parts));
}

// Holds an exclusive lock for one hive from construction to destruction. Each object opens the
// lock file anew, and flock treats separate opens as separate owners, so threads of this process
// exclude each other as well. For the same reason, a second lock on the same hive taken in the
// same thread would wait forever.
class TLockFile {
public:
    explicit TLockFile(const std::string& file) {
        // The lock sits on a file of its own beside the hive, and that file is left in place after
        // use.
        FFd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (FFd < 0)
            throw rtl::ERegistryException("Cannot lock the registry file " + file + ": " +
                                          std::strerror(errno));
        while (flock(FFd, LOCK_EX) != 0) {
            // A signal may interrupt the wait, in which case the lock is simply asked for again.
            if (errno != EINTR) {
                // close may overwrite errno, so it is saved for the message. The descriptor must
                // be closed here, because the destructor does not run when the constructor throws.
                const int code = errno;
                close(FFd);
                throw rtl::ERegistryException("Cannot lock the registry file " + file + ": " +
                                              std::strerror(code));
            }
        }
    }
    ~TLockFile() {
        flock(FFd, LOCK_UN);
        close(FFd);
    }
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;

private:
    int FFd = -1;
};

// Runs one change under the hive's lock on the file's current contents and saves the result when
// change returns true. A damaged file is kept beside the hive before it is first rewritten.
template <typename F> bool Change(HKEY hive, F&& change) {
    // The callback runs with the hive locked, so it must not call anything that enters Change for
    // the same hive. False means an unknown hive or nothing to change; failures of the folder, the
    // lock or the write raise.
    const std::string file = HiveFileName(hive);
    if (file.empty())
        return false;
    // The folder has to exist before the lock, since the lock file is created in it.
    if (!rtl::ForceDirectories(rtl::ExtractFileDir(file)))
        throw rtl::ERegistryException("Cannot create the registry folder " + rtl::ExtractFileDir(file));
    TLockFile lock(file);
    // Read under the lock, so no other writer that uses the lock can replace the file before this
    // change is saved.
    const std::string current = StampOf(file);
    // The cached tree is changed in place when it matches the file and no reader holds it; readers
    // meanwhile load the file as it is until the new one is saved.
    std::shared_ptr<TRegKeyNode> root;
    {
        std::lock_guard<std::mutex> guard(CacheLock);
        TCachedHive& cached = Cache[file];
        // A count of 1 means that only the cache holds the tree, and no reader can join while
        // CacheLock is held, because Snapshot hands out trees under the same lock. A damaged tree
        // is not reused, so that loading counts its bad lines again and the copy below is made.
        if (cached.Root && current != "?" && cached.Stamp == current && cached.Damaged == 0 &&
            cached.Root.use_count() == 1)
            root = std::move(cached.Root);
        // The entry gives up its tree in either case. If the change fails or raises, the edited
        // tree is dropped with root and the next read loads the file, so unsaved edits never show
        // up in the cache.
        cached.Root.reset();
    }
    int damaged = 0;
    if (!root)
        root = LoadFile(file, &damaged);
    // A callback that finds nothing to do returns false, which spares the rewrite and leaves the
    // generation as it was.
    if (!change(*root))
        return false;
    if (damaged > 0)
        rtl::CopyFile(file, file + ".damaged", false);
    const std::string generation = NewGeneration();
    try {
        rtl::WriteFileAtomically(file, SerializeHive(*root, generation));
    } catch (const rtl::Exception& e) {
        // Turned into the registry's own exception type, the same one the folder and lock failures
        // raise.
        throw rtl::ERegistryException(e.Message());
    }
    std::lock_guard<std::mutex> guard(CacheLock);
    // The entry is looked up anew because FlushCache may have emptied the map meanwhile. The hive
    // is still locked here, so the stamp belongs to the file just written. It counts as undamaged,
    // since the bad lines were not written again.
    Cache[file] = TCachedHive{StampOf(file), std::move(root), 0};
    return true;
}

// Asks only whether the desktop has such a key; the two null arguments leave out its values and
// subkey names.
bool IsAnswered(HKEY hive, const std::vector<std::string>& parts) {
    return GetDesktopRegistryKey(hive, parts, nullptr, nullptr);
}

} // namespace

bool KeyExists(HKEY hive, const std::string& path) {
    const auto parts = SplitKeyPath(path);
    const auto root = Snapshot(hive);
    if (!root)
        return false;
    // An empty path finds the root, so it exists in each known hive even when there is no file
    // yet.
    return Find(root.get(), parts) != nullptr || IsAnswered(hive, parts);
}

std::vector<std::string> GetKeyNames(HKEY hive, const std::string& path) {
    const auto parts = SplitKeyPath(path);
    std::vector<std::string> names;
    const auto root = Snapshot(hive);
    if (!root)
        return names;
    if (const TRegKeyNode* key = Find(root.get(), parts))
        for (const auto& sub : key->SubKeys)
            names.push_back(sub->Name);
    GetDesktopRegistryKey(hive, parts, nullptr, &names);
    // Sorted by folded name, so upper and lower case do not separate names; equal names keep the
    // order in which they were added.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FoldRegName(a) < FoldRegName(b);
    });
    return names;
}

std::vector<std::string> GetValueNames(HKEY hive, const std::string& path) {
    const auto parts = SplitKeyPath(path);
    std::vector<std::string> names;
    const auto root = Snapshot(hive);
    if (!root)
        return names;
    const TRegKeyNode* key = Find(root.get(), parts);
    if (key)
        for (const TRegValue& value : key->Values)
            names.push_back(value.Name);
    std::vector<TRegValue> answered;
    GetDesktopRegistryKey(hive, parts, &answered, nullptr);
    // A stored value hides the desktop's value of the same name, so that name is not listed twice.
    // GetValue follows the same precedence.
    for (const TRegValue& value : answered)
        if (!key || !key->FindValue(value.Name))
            names.push_back(value.Name);
    return names;
}

bool GetValue(HKEY hive, const std::string& path, const std::string& name, TRegValue& value) {
    const auto parts = SplitKeyPath(path);
    const auto root = Snapshot(hive);
    if (!root)
        return false;
    const TRegKeyNode* key = Find(root.get(), parts);
    // The stored value wins; the desktop is asked only when the hive lacks the key or the value.
    if (key) {
        if (const TRegValue* found = key->FindValue(name)) {
            value = *found;
            return true;
        }
    }
    std::vector<TRegValue> answered;
    GetDesktopRegistryKey(hive, parts, &answered, nullptr);
    for (const TRegValue& candidate : answered) {
        if (SameRegName(candidate.Name, name)) {
            value = candidate;
            return true;
        }
    }
    return false;
}

bool CreateKey(HKEY hive, const std::string& path) {
    const auto parts = SplitKeyPath(path);
    if (parts.empty())
        return !HiveFileName(hive).empty();
    // When the key is already there, the callback returns false to avoid a needless save, and
    // KeyExists then turns the result into success. A key that only the desktop answers is still
    // added to the file.
    return Change(hive,
                  [&](TRegKeyNode& root) {
                      if (Find(&root, parts))
                          return false;
                      WalkOrCreate(root, parts);
                      return true;
                  }) ||
           KeyExists(hive, path);
}

bool DeleteKey(HKEY hive, const std::string& path) {
    const auto parts = SplitKeyPath(path);
    if (parts.empty())
        return false; // the hive's root cannot be deleted
    // The search needs the parent, because erasing a key means taking it out of its parent's list.
    const std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
    return Change(hive, [&](TRegKeyNode& root) {
        TRegKeyNode* parent = FindMutable(root, parentParts);
        if (!parent)
            return false;
        auto& subs = parent->SubKeys;
        const auto it = std::find_if(subs.begin(), subs.end(),
                                     [&](const auto& key) { return SameRegName(key->Name, parts.back()); });
        if (it == subs.end())
            return false;
        // Erasing the owning pointer deletes the key with its values and all its subkeys.
        subs.erase(it);
        return true;
    });
}

bool SetValue(HKEY hive, const std::string& path, const TRegValue& value) {
    return SetValues(hive, path, {value});
}

bool SetValues(HKEY hive, const std::string& path, const std::vector<TRegValue>& values) {
    const auto parts = SplitKeyPath(path);
    // Asked before Change, so the desktop is not queried while the hive is locked.
    const bool answered = IsAnswered(hive, parts);
    return Change(hive, [&](TRegKeyNode& root) {
        TRegKeyNode* key = FindMutable(root, parts);
        if (!key) {
            // A key the desktop answers exists for the caller even when the hive does not hold it yet.
            if (!answered)
                return false;
            key = WalkOrCreate(root, parts);
        }
        for (const TRegValue& value : values) {
            // An existing value keeps its position and the spelling of its name; only type and
            // data are replaced. If the list names a value twice, the later entry wins.
            if (TRegValue* existing = key->FindValue(value.Name)) {
                existing->Type = value.Type;
                existing->Data = value.Data;
            } else {
                key->Values.push_back(value);
            }
        }
        return true;
    });
}

bool DeleteValue(HKEY hive, const std::string& path, const std::string& name) {
    const auto parts = SplitKeyPath(path);
    // Works on the hive's own data only: a value that just the desktop answers is not found here
    // and gives false.
    return Change(hive, [&](TRegKeyNode& root) {
        TRegKeyNode* key = FindMutable(root, parts);
        if (!key)
            return false;
        auto& values = key->Values;
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const TRegValue& v) { return SameRegName(v.Name, name); });
        if (it == values.end())
            return false;
        values.erase(it);
        return true;
    });
}

bool MoveKey(HKEY hive, const std::string& oldPath, const std::string& newPath, bool deleteOld) {
    const auto oldParts = SplitKeyPath(oldPath);
    const auto newParts = SplitKeyPath(newPath);
    if (oldParts.empty() || newParts.empty())
        return false;
    // A key cannot be moved into itself.
    if (newParts.size() >= oldParts.size() &&
        std::equal(oldParts.begin(), oldParts.end(), newParts.begin(), SameRegName))
        return false;
    return Change(hive, [&](TRegKeyNode& root) {
        const TRegKeyNode* source = Find(&root, oldParts);
        // The target must not exist, so keys are never merged. Names match without regard to case,
        // which also means that the check above refuses a rename that alters only the case.
        if (!source || Find(&root, newParts))
            return false;
        // The copy is complete before the target's parents are created, so it cannot pick up keys
        // added by this move.
        std::unique_ptr<TRegKeyNode> copy = source->Clone();
        const std::vector<std::string> newParent(newParts.begin(), newParts.end() - 1);
        TRegKeyNode* target = WalkOrCreate(root, newParent);
        copy->Name = newParts.back();
        target->SubKeys.push_back(std::move(copy));
        if (deleteOld) {
            const std::vector<std::string> oldParent(oldParts.begin(), oldParts.end() - 1);
            auto& subs = FindMutable(root, oldParent)->SubKeys;
            // The search is bound to succeed: the source was found above and nothing has been
            // removed since, so erase does not receive the end iterator.
            subs.erase(std::find_if(subs.begin(), subs.end(), [&](const auto& key) {
                return SameRegName(key->Name, oldParts.back());
            }));
        }
        return true;
    });
}

// Readers that still hold a tree keep it alive through their own pointer; the next access to a
// hive reads its file again.
void FlushCache() {
    std::lock_guard<std::mutex> guard(CacheLock);
    Cache.clear();
}

} // namespace RegistryStore

} // namespace winapi
