/*
 * These tests run TZipFile against archives that WriteZip builds on the spot: they open them from
 * a path or a stream, look entries up and read them, and unpack them to disk. The fixture gives
 * each test its own folder, an archive path and a target path that does not exist until a test or
 * ExtractAll makes it. The failure tests expect EZipException and then check what state is left
 * behind, both in the object and on disk.
 */
#include "platform/rtl/ZipFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Sandbox.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace rtl;
using testing_support::FolderEntry;
using testing_support::LinkEntry;
using testing_support::TempDir;
using testing_support::WriteZip;

namespace {

// Uses lstat, so a symbolic link reports its own type and not that of the file it points to. A
// missing path leaves the zeroed struct, and the resulting mode 0 fails the permission and link
// checks below.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
}

class ZipFileTest : public testing::Test {
protected:
    // Has to stay the first member: Archive and Target are built from it, and members are
    // initialised in the order of their declaration.
    TempDir Dir;
    std::string Archive = Dir / "archive.zip";
    std::string Target = Dir / "target";
};

} // namespace

TEST_F(ZipFileTest, ListsAndReadsEntriesByExactName) {
    WriteZip(Archive, {FolderEntry("de/"), {"de/mainui.locbin", "page"}, {"de.locbin", ""}});
    TZipFile zip;
    zip.Open(Archive);
    EXPECT_EQ(zip.FileNames(), (std::vector<std::string>{"de/", "de/mainui.locbin", "de.locbin"}));
    EXPECT_EQ(zip.IndexOf("de/mainui.locbin"), 1);
    EXPECT_EQ(zip.IndexOf("de/MAINUI.locbin"), -1);
    // Lookup takes the stored name literally, so a backslash does not match "/" here, although
    // extraction treats both as separators.
    EXPECT_EQ(zip.IndexOf("de\\mainui.locbin"), -1);
    EXPECT_EQ(zip.Read(1), "page");
    EXPECT_EQ(zip.Read("de.locbin"), "");
    // Three entries make 0 to 2 the valid indexes, so 3 is the first one past the end. The -1
    // below is also what IndexOf returns for a missing name, so passing on an unchecked miss
    // throws.
    EXPECT_THROW(zip.Read(3), EZipException);
    EXPECT_THROW(zip.Read(-1), EZipException);
    EXPECT_THROW(zip.Read("missing"), EZipException);
    zip.Close();
    EXPECT_TRUE(zip.FileNames().empty());
    EXPECT_THROW(zip.Read(0), EZipException);
}

TEST_F(ZipFileTest, OpensFromAStream) {
    WriteZip(Archive, {{"a.txt", std::string(100000, 'x')}});
    TMemoryStream stream(ReadFileBytes(Archive));
    // Opening must not depend on where the stream stands: from byte 17 the start of the archive is
    // already behind it.
    stream.SetPosition(17);
    TZipFile zip;
    zip.Open(stream);
    EXPECT_EQ(zip.Read("a.txt"), std::string(100000, 'x'));
}

TEST_F(ZipFileTest, RefusesWhatIsNoArchive) {
    TZipFile zip;
    EXPECT_THROW(zip.Open(Dir / "missing.zip"), EZipException);
    // The text starts with the signature of a local file header but has no central directory, so a
    // check of the first four bytes alone would wrongly accept it.
    WriteFileAtomically(Archive, "PK\x03\x04 this is not really a zip archive");
    EXPECT_FALSE(TZipFile::IsValid(Archive));
    EXPECT_THROW(zip.Open(Archive), EZipException);
    TMemoryStream garbage(std::string(64, '\0'));
    EXPECT_THROW(zip.Open(garbage), EZipException);
    EXPECT_FALSE(zip.Active());
}

TEST_F(ZipFileTest, DamagedEntryRaisesOnRead) {
    WriteZip(Archive, {{"big.txt", std::string(50000, 'a') + std::string(50000, 'b')}});
    std::string bytes = ReadFileBytes(Archive);
    // Corrupt the deflated data right after the local header (30 bytes + the 7-byte name).
    for (size_t i = 40; i < 80; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    // Opening still succeeds because the directory at the end of the archive is untouched. The
    // damage in bytes 40 to 79 shows only when the entry is unpacked.
    TMemoryStream stream(bytes);
    TZipFile zip;
    zip.Open(stream);
    EXPECT_THROW(zip.Read(0), EZipException);
}

TEST_F(ZipFileTest, ExtractsBothSeparatorsFoldersAndModes) {
    // No entry exists for "Localizations/en/", so its folders must come from the file's path. The
    // modes include the file type: 0100755 is a regular file with 0755, 040755 a folder. A mode of
    // 0 carries no permissions, and dos.txt is expected to get 0644.
    WriteZip(Archive, {
                          FolderEntry("Assets\\"),
                          {"Assets\\bell.mp3", "mp3"},
                          {"Quellora.exe", "ELF", 0100755},
                          {"Localizations/en/mainui.locbin", "en"},
                          {"LocalizationExtended/", "", 040755},
                          {"dos.txt", "dos", 0},
                          {"./dot/./file", "dot"},
                      });
    TZipFile zip;
    zip.Open(Archive);
    zip.ExtractAll(Target);
    EXPECT_EQ(ReadFileBytes(Target + "/Assets/bell.mp3"), "mp3");
    EXPECT_EQ(ReadFileBytes(Target + "/Localizations/en/mainui.locbin"), "en");
    EXPECT_TRUE(DirectoryExists(Target + "/LocalizationExtended"));
    EXPECT_EQ(ReadFileBytes(Target + "/dot/file"), "dot");
    EXPECT_EQ(ModeOf(Target + "/Quellora.exe") & 0777, 0755u);
    EXPECT_EQ(ModeOf(Target + "/Assets/bell.mp3") & 0777, 0644u);
    EXPECT_EQ(ModeOf(Target + "/dos.txt") & 0777, 0644u);
    // A backslash is an ordinary character in a Linux file name, so an unconverted name would have
    // produced this single file directly in the target.
    EXPECT_FALSE(FileExists(Target + "/Assets\\bell.mp3"));
}

TEST_F(ZipFileTest, ExtractionReplacesFilesAndKeepsLinksInside) {
    WriteZip(Archive, {{"data/a.txt", "new"}, LinkEntry("data/b.txt", "a.txt")});
    ForceDirectories(Target + "/data");
    // Longer than the new content on purpose: overwriting without truncating would leave "new old
    // old".
    WriteFileAtomically(Target + "/data/a.txt", "old old old");
    TZipFile zip;
    zip.Open(Archive);
    zip.ExtractAll(Target);
    EXPECT_EQ(ReadFileBytes(Target + "/data/a.txt"), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(Target + "/data/b.txt")));
    EXPECT_EQ(ReadFileBytes(Target + "/data/b.txt"), "new");
}

TEST_F(ZipFileTest, RefusesEntriesThatLeaveTheTarget) {
    struct Case {
        const char* Why;
        std::vector<testing_support::TZipEntrySpec> Entries;
    };
    // Every case puts a harmless ok.txt first, so its absence afterwards shows that all entries
    // were checked before the first was written. In "sub\..\..\evil.txt" the path goes one level
    // down and two up, ending beside the target. The climbing link does the same from inside sub.
    const Case cases[] = {
        {"dot-dot", {{"ok.txt", "1"}, {"../evil.txt", "x"}}},
        {"dot-dot with backslash", {{"ok.txt", "1"}, {"sub\\..\\..\\evil.txt", "x"}}},
        {"absolute", {{"ok.txt", "1"}, {"/tmp/evil.txt", "x"}}},
        {"absolute with backslash", {{"ok.txt", "1"}, {"\\evil.txt", "x"}}},
        {"drive letter", {{"ok.txt", "1"}, {"C:\\evil.txt", "x"}}},
        {"absolute link", {{"ok.txt", "1"}, LinkEntry("out", "/tmp")}},
        {"climbing link", {{"ok.txt", "1"}, LinkEntry("sub/out", "../../x")}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string archive = dir / "a.zip";
        const std::string target = dir / "t";
        WriteZip(archive, c.Entries);
        TZipFile zip;
        zip.Open(archive);
        EXPECT_THROW(zip.ExtractAll(target), EZipException) << c.Why;
        // Checked before anything is written.
        EXPECT_FALSE(FileExists(target + "/ok.txt")) << c.Why;
        // With the target at dir/t, "../evil.txt" would land exactly here.
        EXPECT_FALSE(FileExists(dir / "evil.txt")) << c.Why;
    }
}

TEST_F(ZipFileTest, NeverWritesThroughAnExistingLink) {
    // A link already in the target must not redirect an entry to another place.
    const std::string outside = Dir / "outside";
    ForceDirectories(outside);
    ForceDirectories(Target);
    // The entry name "sub/evil.txt" is itself harmless, so the refusal has to come from looking at
    // what is on disk, not from the name.
    std::filesystem::create_directory_symlink(outside, Target + "/sub");
    WriteZip(Archive, {{"sub/evil.txt", "x"}});
    TZipFile zip;
    zip.Open(Archive);
    EXPECT_THROW(zip.ExtractAll(Target), EZipException);
    EXPECT_FALSE(FileExists(outside + "/evil.txt"));
}

TEST_F(ZipFileTest, FileWhereAFolderShouldBeIsAnError) {
    ForceDirectories(Target);
    // The entry needs Assets as a folder, and this file already holds the name.
    WriteFileAtomically(Target + "/Assets", "a file");
    WriteZip(Archive, {{"Assets/bell.mp3", "mp3"}});
    TZipFile zip;
    zip.Open(Archive);
    EXPECT_THROW(zip.ExtractAll(Target), EZipException);
}

TEST_F(ZipFileTest, NoBytesAreNoArchiveFromAFileOrAStream) {
    WriteFileAtomically(Archive, "");
    TZipFile zip;
    EXPECT_THROW(zip.Open(Archive), EZipException);
    EXPECT_FALSE(TZipFile::IsValid(Archive));
    // The braces matter: with parentheses this line would declare a function instead of a stream.
    TMemoryStream stream{std::string()};
    EXPECT_THROW(zip.Open(stream), EZipException);
    EXPECT_TRUE(zip.FileNames().empty());
}
