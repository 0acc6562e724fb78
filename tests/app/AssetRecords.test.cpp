#include "app/AssetRecords.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quellora;

// The compact library hands back every field as it was given, whatever its form: identifiers that
// are digests and ones that are not, files of several folders in any order, a name that is not the
// end of its path.
TEST(AssetLibrary, ReadsBackEveryRecordAsItWasGiven) {
    const std::vector<TAssetData> given = {
        {"0123456789abcdef0123456789abcdef", "/a/Wave.png", "Wave.png", TAssetKind::Image},
        {"0123456789ABCDEF0123456789ABCDEF", "/b/bell.mp3", "bell.mp3", TAssetKind::Audio},
        {"", "/a/Empty.png", "Empty.png", TAssetKind::Image},
        {"not a digest", "/a/sub/Deep.gif", "Deep.gif", TAssetKind::Image},
        {"ffffffffffffffffffffffffffffffff", "/elsewhere/picture.bmp", "shown as.bmp", TAssetKind::Unknown},
        {"0123456789abcdef0123456789abcdeg", "Bare.jpg", "Bare.jpg", TAssetKind::Image},
        {"0123456789abcdef0123456789abcdef", "/b/Twin.png", "Twin.png", TAssetKind::Image},
    };
    TAssetLibrary library;
    for (const TAssetData& asset : given)
        library.push_back(asset);
    ASSERT_EQ(library.size(), given.size());
    size_t i = 0;
    for (const TAssetData& asset : library) {
        EXPECT_EQ(asset.Id, given[i].Id) << i;
        EXPECT_EQ(asset.FilePath, given[i].FilePath) << i;
        EXPECT_EQ(asset.FileName, given[i].FileName) << i;
        EXPECT_EQ(asset.Kind, given[i].Kind) << i;
        ++i;
    }
    // Identifiers compare exactly; the first of two equal ones wins; the empty one never matches.
    EXPECT_EQ(library.IndexOf("0123456789abcdef0123456789abcdef"), 0);
    EXPECT_EQ(library.IndexOf("0123456789ABCDEF0123456789ABCDEF"), 1);
    EXPECT_EQ(library.IndexOf("not a digest"), 3);
    EXPECT_EQ(library.IndexOf("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(library.IndexOf(""), -1);
    EXPECT_EQ(library.IndexOf("0123456789abcdef0123456789abcdeg"), 5);

    library.clear();
    EXPECT_TRUE(library.empty());
    EXPECT_EQ(library.IndexOf("0123456789abcdef0123456789abcdef"), -1);
}

// A file added by its path gets the MD5 of the path as its identifier and its name from the path.
TEST(AssetLibrary, AFileAddedByItsPathIsNamedAndIdentifiedByIt) {
    TAssetLibrary library;
    library.Add("/opt/Quellora/Assets/Drink Water.png", TAssetKind::Image);
    library.Add("/opt/Quellora/Assets/Bell.mp3", TAssetKind::Audio);
    library.Add("Loose.bmp", TAssetKind::Image);
    // echo -n "/opt/Quellora/Assets/Drink Water.png" | md5sum
    EXPECT_EQ(library[0].Id, "9dc6078bfa42d122bf5df2195696b181");
    EXPECT_EQ(library[0].FileName, "Drink Water.png");
    EXPECT_EQ(library.FilePath(1), "/opt/Quellora/Assets/Bell.mp3");
    EXPECT_EQ(library.Kind(1), TAssetKind::Audio);
    EXPECT_EQ(library[2].FilePath, "Loose.bmp");
    EXPECT_EQ(library.FileName(2), "Loose.bmp");
    EXPECT_EQ(library.IndexOf(library.Id(1)), 1);
}
