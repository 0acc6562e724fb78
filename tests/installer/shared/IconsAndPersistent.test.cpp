// File icons of the installer's helpers and the persistent base that copies published properties.

#include "installer/shared/Tarn.Components.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Icon.h"
#include "tests/support/Sandbox.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Tarn;

namespace {

// Gives a program an icon the way a Linux desktop does. SetUp writes a small script, an 8 x 8 blue
// PNG, and a desktop entry whose Exec names the script and whose Icon names the PNG. The tests
// then ask for the icon by the path of the script alone.
class FileIcons : public testing::Test {
protected:
    void SetUp() override {
        Program = Dir / "Uninstall.exe";
        std::ofstream(Program) << "#!/bin/sh\n";
        std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (Dir / "blue.png").c_str());
        cairo_surface_destroy(s);
        // XDG_DATA_HOME has to be set, since a std::string cannot be built from the null that
        // getenv returns otherwise.
        Applications = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
        std::filesystem::create_directories(Applications);
        std::ofstream(Applications + "/varnel-uninstall.desktop")
            << "[Desktop Entry]\nType=Application\nName=Uninstall\nExec=" << Program
            << "\nIcon=" << (Dir / "blue.png") << "\n";
    }
    // The entry lies outside Dir, so the temporary directory does not take it away. Left behind,
    // it would be found by later tests that use the same data folder.
    void TearDown() override { std::filesystem::remove_all(Applications); }

    testing_support::TempDir Dir;
    std::string Program;
    std::string Applications;
};

TEST_F(FileIcons, IconLocationsAndProcessesGiveTheProgramsIcon) {
    vcl::TIcon icon;
    // The location may carry an index, with a blank or a minus sign. The entry has just one
    // picture, yet both 3 and -2 succeed.
    ASSERT_TRUE(GetFileIcon(Program + ", 3", icon));
    EXPECT_TRUE(icon.Transparent());
    ASSERT_FALSE(icon.Empty());
    // Four bytes per pixel, blue first: byte 4 of the row is the blue of its second pixel.
    EXPECT_EQ(icon.Image().ScanLine(1)[4], 255); // blue
    EXPECT_TRUE(GetFileIcon(Program + ",-2", icon));

    // A failed lookup must leave the caller's icon as it was, here empty.
    vcl::TIcon untouched;
    EXPECT_FALSE(GetFileIcon(Dir / "Missing.exe,0", untouched));
    EXPECT_FALSE(GetFileIcon("", untouched));
    EXPECT_TRUE(untouched.Empty());

    TProcess process;
    process.FileName = Program;
    // The caller owns the icon. When there is none the pointer is null, not an empty icon, so it
    // has to be checked before use.
    const std::unique_ptr<vcl::TIcon> fromProcess = process.GetIcon();
    ASSERT_NE(fromProcess, nullptr);
    EXPECT_TRUE(fromProcess->Transparent());
    EXPECT_FALSE(fromProcess->Empty());
    process.FileName = Dir / "Gone.exe";
    EXPECT_EQ(process.GetIcon(), nullptr);
    process.FileName.clear(); // a process whose path could not be read
    EXPECT_EQ(process.GetIcon(), nullptr);
}

// Two descendants that share Caption and Count; only one has Speed, only the other Tag.
class TFirst : public TMPersistent {
public:
    using TMPersistent::TMPersistent;
    // The table is built on the first call and shared by all objects of the class. Its link to the
    // parent's table is what makes inherited properties such as Owner visible by name.
    const vcl::TClassInfo& ClassInfo() const override {
        static const vcl::TClassInfo info{
            "TFirst",
            &TMPersistent::ClassInfo(),
            {vcl::props::String("Caption", &TFirst::Caption, &TFirst::SetCaption),
             vcl::props::Integer("Count", &TFirst::Count, &TFirst::SetCount),
             vcl::props::Integer("Speed", &TFirst::Speed, &TFirst::SetSpeed)}};
        return info;
    }
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& value) { FCaption = value; }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }
    int Speed() const { return FSpeed; }
    void SetSpeed(int value) { FSpeed = value; }

private:
    std::string FCaption;
    int FCount = 0;
    int FSpeed = 0;
};

class TSecond : public TMPersistent {
public:
    using TMPersistent::TMPersistent;
    // Caption and Count have the same names and kinds as in TFirst, which is what lets a value
    // pass between two otherwise unrelated classes.
    const vcl::TClassInfo& ClassInfo() const override {
        static const vcl::TClassInfo info{
            "TSecond",
            &TMPersistent::ClassInfo(),
            {vcl::props::String("Caption", &TSecond::Caption, &TSecond::SetCaption),
             vcl::props::Integer("Count", &TSecond::Count, &TSecond::SetCount),
             vcl::props::Boolean("Tag", &TSecond::Tag, &TSecond::SetTag)}};
        return info;
    }
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& value) { FCaption = value; }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }
    bool Tag() const { return FTag; }
    void SetTag(bool value) { FTag = value; }

private:
    std::string FCaption;
    int FCount = 0;
    bool FTag = false;
};

TEST(PersistentBase, AssignCopiesOnlyThePropertiesBothPublishAndKeepsTheOwner) {
    // Two different owners, so that a copied owner would show.
    vcl::TMargins ownerA, ownerB;
    TFirst first(&ownerA);
    first.SetCaption("Quellora");
    first.SetCount(7);
    first.SetSpeed(100);
    TSecond second(&ownerB);
    second.SetTag(true);

    // Caption and Count 7 arrive. Speed 100 has no counterpart here and is dropped, and Tag stays
    // true because the source does not have it.
    second.Assign(&first);
    EXPECT_EQ(second.Caption(), "Quellora");
    EXPECT_EQ(second.Count(), 7);
    EXPECT_TRUE(second.Tag());
    EXPECT_EQ(second.Owner(), &ownerB);
    // Owner is published like the others, so a plain copy of all shared properties would overwrite
    // it. Assign has to leave it out on purpose.
    EXPECT_TRUE(vcl::IsPublishedProp(second, "Owner"));

    // The other direction: Count -3 and the caption that came from first are taken over, while the
    // target's own Speed of 5 survives.
    TFirst back(&ownerA);
    second.SetCount(-3);
    back.SetSpeed(5);
    back.Assign(&second);
    EXPECT_EQ(back.Count(), -3);
    EXPECT_EQ(back.Speed(), 5);

    back.Assign(&back); // itself: nothing changes
    EXPECT_EQ(back.Caption(), "Quellora");
    // Anything else goes to the base class, which knows no such conversion.
    EXPECT_THROW(back.Assign(&ownerA), rtl::EConvertError);
}

} // namespace
