#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace rtl;

namespace {

std::string FileText(const std::string& path) {
    std::string bytes = "<missing>";
    TryReadFileBytes(path, bytes);
    return bytes;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(IniFile, MissingFileReadsAsEmptyAndAWriteMakesIt) {
    testing_support::TempDir dir;
    TIniFile ini(dir / "status.ini");
    EXPECT_EQ(ini.ReadString("Main", "Page", "home"), "home");
    EXPECT_FALSE(ini.SectionExists("Main"));
    ini.WriteInteger("Main", "Page", 2);
    EXPECT_EQ(FileText(dir / "status.ini"), "[Main]\nPage=2\n");
}

// A group of writes is stored in one save, whole: before it, the file on disk is untouched while
// the object already reads the new values.
TEST(IniFile, UpdateStoresItsWritesTogether) {
    testing_support::TempDir dir;
    const std::string path = dir / "windows.ini";
    WriteFileAtomically(path, "\xEF\xBB\xBF; placements\n[Other]\nLeft=1\n");
    const ino_t before = Inode(path);

    TIniFile ini(path);
    ini.BeginUpdate();
    ini.WriteInteger("Main", "Left", 10);
    ini.WriteInteger("Main", "Top", 20);
    ini.WriteBool("Main", "Restore data", true);
    ini.DeleteKey("Other", "Left");
    EXPECT_EQ(ini.ReadInteger("Main", "Top", -1), 20);
    EXPECT_FALSE(ini.ValueExists("Other", "Left"));
    EXPECT_EQ(Inode(path), before); // every save replaces the file; none has happened yet
    EXPECT_EQ(TIniFile(path).ReadInteger("Other", "Left", -1), 1);

    ini.UpdateFile();
    EXPECT_NE(Inode(path), before);
    EXPECT_EQ(FileText(path), "\xEF\xBB\xBF; placements\n[Other]\n[Main]\nLeft=10\nTop=20\nRestore data=1\n");

    // After the update, writes go straight to the file again.
    const ino_t stored = Inode(path);
    ini.WriteInteger("Main", "Left", 11);
    EXPECT_NE(Inode(path), stored);
    EXPECT_EQ(TIniFile(path).ReadInteger("Main", "Left", -1), 11);
}

TEST(IniFile, UpdateThatCannotBeStoredRaisesAndUnstoredChangesAreDropped) {
    testing_support::TempDir dir;
    TIniFile lost(dir / "a.ini");
    lost.BeginUpdate();
    lost.WriteString("S", "K", "v");
    EXPECT_EQ(FileText(dir / "a.ini"), "<missing>");

    TIniFile ini(dir / "missing/b.ini");
    ini.BeginUpdate();
    ini.WriteString("S", "K", "v"); // kept in memory: nothing is written yet
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
    // Nothing stays pending after the failure; an update with nothing to store writes nothing.
    EXPECT_EQ(ini.ReadString("S", "K", "none"), "none");
    EXPECT_NO_THROW(ini.UpdateFile());
}
