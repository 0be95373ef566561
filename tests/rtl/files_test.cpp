// Folders and file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/files.h"

namespace fs = std::filesystem;

namespace {

TEST(FileNames, BothSeparatorsSplitAName) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
    };
    const Case cases[] = {
        {"/data/clim/birch1990.cli", "/data/clim/", "birch1990.cli"},
        {"D:\\clim\\birch1990.cli", "D:\\clim\\", "birch1990.cli"},
        {"clim\\sub/birch1990.cli", "clim\\sub/", "birch1990.cli"},
        {"clim/sub\\birch1990.cli", "clim/sub\\", "birch1990.cli"},
        {"birch1990.cli", "", "birch1990.cli"},
        {"folder/", "folder/", ""},
        {"", "", ""},
        {"/", "/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(rtl::ExtractFileName(c.name), c.file) << c.name;
    }
}

TEST(Folders, ForceDirectoriesAndReadableFiles) {
    char tmpl[] = "/tmp/tolvik_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string deep = (dir / "a" / "b c" / "birch result/").string();
    rtl::ForceDirectories(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    rtl::ForceDirectories(deep); // already there: nothing happens
    std::ofstream(dir / "file.txt") << "x";
    rtl::ForceDirectories((dir / "file.txt" / "sub").string()); // cannot: ignored
    rtl::ForceDirectories("");

    EXPECT_TRUE(rtl::FileReadable((dir / "file.txt").string()));
    EXPECT_FALSE(rtl::FileReadable((dir / "missing.txt").string()));
    EXPECT_FALSE(rtl::FileReadable(deep));
    EXPECT_FALSE(rtl::FileReadable(""));
    fs::remove_all(dir);
}

} // namespace
