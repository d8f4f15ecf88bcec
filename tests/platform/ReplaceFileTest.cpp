// Writing a whole file: the new text or the old one, never half; a pipe is refused at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ReplaceFile.h"

namespace wirbelix {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wirbelix-replace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }
    // Nothing but the given names lies in the folder (no temporary left behind).
    void ExpectOnly(std::initializer_list<const char*> names) {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            ++n;
            EXPECT_NE(std::find_if(names.begin(), names.end(),
                                   [&](const char* name) { return entry.path().filename() == name; }),
                      names.end())
                << entry.path();
        }
        EXPECT_EQ(n, names.size());
    }
    std::string dir_;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    const std::string path = dir_ + "/verlauf.csv";
    std::string why;
    ASSERT_TRUE(ReplaceFile(path, "eins\r\n", &why)) << why;
    EXPECT_EQ(Read(path), "eins\r\n");
    chmod(path.c_str(), 0600);
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(ReplaceFile(path, big, &why)) << why;
    EXPECT_EQ(Read(path), big);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ExpectOnly({"verlauf.csv"});
}

TEST_F(ReplaceFileTest, RefusesWhatIsNoRegularFileAndLeavesTheOldTextOnFailure) {
    const std::string pipe = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string why;
    EXPECT_FALSE(ReplaceFile(pipe, "x", &why));  // returns at once: nobody reads the pipe
    EXPECT_EQ(why, "sie ist keine gewöhnliche Datei");
    EXPECT_FALSE(ReplaceFile(dir_, "x", &why));
    EXPECT_FALSE(ReplaceFile(dir_ + "/fehlt/datei.csv", "x", &why));
    EXPECT_EQ(why, "der Ordner fehlt");

    const std::string path = dir_ + "/alt.csv";
    ASSERT_TRUE(ReplaceFile(path, "alt", &why));
    if (geteuid() != 0) {  // root may write into a read-only folder
        chmod(dir_.c_str(), 0500);
        EXPECT_FALSE(ReplaceFile(path, "neu", &why));
        EXPECT_EQ(why, "keine Berechtigung");
        chmod(dir_.c_str(), 0700);
    }
    EXPECT_EQ(Read(path), "alt");
    ExpectOnly({"pipe", "alt.csv"});
}

}  // namespace
}  // namespace wirbelix
