/*
 * Checks the file layer in a temporary folder: path helpers, masks, directory listings, whole-file
 * saves and streams. Most of the care goes to WriteFileAtomically, which must replace a file
 * completely, keep its permissions and leave no temporaries behind. A save also clears away
 * temporaries of the same file that an interrupted save left, and the tests fix which files it may
 * remove.
 */
#include "platform/rtl/Files.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rtl;

TEST(Files, PathHelpers) {
    EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
    // The dot belongs to the folder b.d, so the file has no extension. In the next check only the
    // last part, ".gz", counts.
    EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
    EXPECT_EQ(ExtractFileExt("/a/b/c.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    // The root keeps its slash, since cutting it off would leave an empty path.
    EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
    EXPECT_EQ(ChangeFileExt("/a/b.json", ".bad"), "/a/b.bad");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(ToNativePath("Assets\\bell.mp3"), "Assets/bell.mp3");
}

TEST(Files, MasksMatchWithoutCase) {
    // The mask must fit the whole name, so "x.mp3.bak" doesn't match "*.mp3". A "?" stands for
    // exactly one character, while "*" may stand for none.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Bell.MP3", "*.mp3", true},   {"bell.mp3", "*.png", false},
        {"a.b.c", "*.c", true},        {"abc", "a?c", true},
        {"ac", "a?c", false},          {"anything", "*", true},
        {"x.mp3.bak", "*.mp3", false}, {"", "*", true},
    };
    for (const auto& [name, mask, match] : cases)
        EXPECT_EQ(MatchesMask(name, mask), match) << name << " " << mask;
}

TEST(Files, ListingIsSortedAndFiltered) {
    testing_support::TempDir dir;
    for (const char* name : {"b.MP3", "a.mp3", "c.png"})
        std::ofstream(dir / name) << "x";
    ForceDirectories(dir / "sub/deeper");
    std::ofstream(dir / "sub/deeper/d.mp3") << "xyz";
    // Without AllDirectories only the top folder is listed, so d.mp3 is absent here and makes the
    // count 3 in the next search.
    EXPECT_EQ(TDirectory::GetFiles(dir.Path(), "*.mp3"),
              (std::vector<std::string>{dir / "a.mp3", dir / "b.MP3"}));
    EXPECT_EQ(TDirectory::GetFiles(dir.Path(), "*.mp3", TSearchOption::AllDirectories).size(), 3u);
    // Three files of 1 byte and one of 3 make 6, so subfolders are included.
    EXPECT_EQ(TDirectory::Size(dir.Path()), 6);
    EXPECT_THROW(TDirectory::GetFiles(dir / "missing"), EDirectoryNotFoundException);
    TDirectory::Delete(dir / "sub", true);
    EXPECT_FALSE(DirectoryExists(dir / "sub"));
}

TEST(Files, AtomicWriteReplacesWholeOrNotAtAll) {
    testing_support::TempDir dir;
    const std::string path = dir / "actions.json";
    WriteFileAtomically(path, "first");
    // The mode is narrowed between the two saves, so the second one has to carry it over to the
    // replacement; otherwise a private file could become readable to others.
    chmod(path.c_str(), 0600);
    WriteFileAtomically(path, "second");
    EXPECT_EQ(ReadFileBytes(path), "second");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // permissions of the replaced file stay
    // A missing folder fails before anything is touched, and leaves no temporary file behind.
    EXPECT_THROW(WriteFileAtomically(dir / "missing/x.json", "y"), EFCreateError);
    EXPECT_EQ(TDirectory::GetFiles(dir.Path(), ".*").size(), 0u);
    EXPECT_THROW(ReadFileBytes(dir / "none"), EFOpenError);
}

TEST(Files, TryReadFileBytesLeavesTheBytesAloneOnFailure) {
    testing_support::TempDir dir;
    WriteFileAtomically(dir / "a.ini", "x=1\n");
    // A marker value: if a failed read cleared or partly filled the string, the check below would
    // see it.
    std::string bytes = "kept";
    EXPECT_FALSE(TryReadFileBytes(dir / "none", bytes));
    EXPECT_FALSE(TryReadFileBytes(dir.Path(), bytes)); // a folder
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(TryReadFileBytes(dir / "a.ini", bytes));
    EXPECT_EQ(bytes, "x=1\n");
}

// A save removes only what a killed save of the same file left: our name pattern, a regular file,
// old enough and held by no save.
TEST(Files, ASaveRemovesOnlyItsOwnStaleTemporaries) {
    testing_support::TempDir dir;
    const std::string path = dir / "actions.json";
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(dir / name) << "left";
        if (old) {
            // Sets access and modification time to an hour ago, which makes the file old enough to
            // count as stale. The flag changes a symbolic link itself instead of its target.
            const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, (dir / name).c_str(), anHourAgo, AT_SYMLINK_NOFOLLOW);
        }
    };
    struct Case {
        const char* name;
        bool old, removed;
    };
    const Case cases[] = {
        {".actions.json.a1B2c3", true, true},   // ours, left by a killed save
        {".actions.json.Zz9900", false, false}, // ours, but young: a save may be starting
        {".actions.json.a1B2c", true, false},   // five letters: not our pattern
        {".actions.json.a1B2c3d", true, false}, // seven
        {".actions.json.a1-2c3", true, false},  // not letters and digits
        {".settings.ini.a1B2c3", true, false},  // another file's
        {"actions.json.a1B2c3", true, false},   // not hidden
        {".actions.json.locked", true, false},  // ours and old, but a save holds it
    };
    for (const Case& c : cases)
        make(c.name, c.old);
    // The lock plays the part of a running save. A flock lock belongs to the open file
    // description, so it also blocks an attempt made through another open in this same process.
    const int held = open((dir / ".actions.json.locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // "folder" and "linked" have six letters, so both names fit the temporary pattern, yet neither
    // is a regular file and both must stay. The link points to a file that is kept too, which lets
    // FileExists find it afterwards.
    ForceDirectories(dir / ".actions.json.folder");
    ASSERT_EQ(symlink((dir / ".settings.ini.a1B2c3").c_str(), (dir / ".actions.json.linked").c_str()), 0);

    WriteFileAtomically(path, "new");
    // Closing the descriptor releases the lock. The last check relies on this: it expects exactly
    // one removal, the old file that was locked during the save, as the other old match is already
    // gone and the young one stays.
    close(held);
    for (const Case& c : cases)
        EXPECT_EQ(FileExists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(DirectoryExists(dir / ".actions.json.folder"));
    EXPECT_TRUE(FileExists(dir / ".actions.json.linked"));
    EXPECT_EQ(ReadFileBytes(path), "new");
    // Once nothing holds it, the old one goes at the next save.
    EXPECT_EQ(RemoveStaleSaveTemporaries(path, StaleSaveTemporaryAge), 1);
}

// Both kinds of temporary replace the file whole and leave nothing beside it.
TEST(Files, BothKindsOfTemporaryLeaveOnlyTheFile) {
    // The first save creates the file and the second replaces it, so each kind of temporary goes
    // through both paths.
    for (const TSaveTemporary kind : {TSaveTemporary::Unnamed, TSaveTemporary::Named}) {
        testing_support::TempDir dir;
        const std::string path = dir / "hive.reg";
        WriteFileAtomically(path, "old", kind);
        chmod(path.c_str(), 0640);
        WriteFileAtomically(path, "new", kind);
        EXPECT_EQ(ReadFileBytes(path), "new");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(TDirectory::GetFiles(dir.Path()), std::vector<std::string>{path});
    }
}

TEST(Streams, FileAndMemoryStreams) {
    testing_support::TempDir dir;
    {
        TFileStream out(dir / "data.bin", fmCreate);
        out.WriteString("hello world");
        EXPECT_EQ(out.Size(), 11);
        EXPECT_TRUE(out.Flush());
    }
    TFileStream in(dir / "data.bin", fmOpenRead | fmShareDenyWrite);
    char buffer[5];
    in.ReadBuffer(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(in.Position(), 5);
    EXPECT_EQ(in.ReadRest(), " world");
    // ReadBuffer must deliver the full count or raise; at the end of the file even one byte is too
    // many.
    EXPECT_THROW(in.ReadBuffer(buffer, 1), EReadError);

    TMemoryStream memory;
    in.SetPosition(0);
    // A count of 0 means the whole source, not nothing, so 11 bytes are copied.
    EXPECT_EQ(memory.CopyFrom(in, 0), 11);
    EXPECT_EQ(memory.Bytes(), "hello world");
    EXPECT_THROW(TFileStream(dir / "missing.bin", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(dir / "no/such/folder.bin", fmCreate), EFCreateError);
}
