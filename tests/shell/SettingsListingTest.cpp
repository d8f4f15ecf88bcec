#include "settings/SettingsListing.h"

#include <unistd.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "SettingsFixture.h"
#include "settings/RegistryKey.h"

namespace wirbelix {
namespace {

std::string Listing(int expectedStatus = 0) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(PrintSettings(out), expectedStatus);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file in folder with its bytes; of the log's index in shared memory (the "-shm" file a
// running copy keeps and every reader of its log marks) only the name.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files[name] = name.ends_with("-shm") ? "" : FileBytes(entry.path().string());
    }
    return files;
}

// The names of the files that differ, to keep a failure's report short.
std::string Differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
        if (!b.contains(name) || b.at(name) != bytes) names += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.contains(name)) names += name + " ";
    return names;
}

void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void StoreStarSize(std::int32_t v) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
    ASSERT_TRUE(key.Write(&v, 4, "StarSize", REG_DWORD));
}

using SettingsListingTest = SettingsFixture;

TEST_F(SettingsListingTest, MissingEmptyAndFilledStores) {
    EXPECT_NE(Listing().find("Keine Einstellungen gespeichert"), std::string::npos);
    EXPECT_NE(access(path().c_str(), F_OK), 0) << "listing must not create the file";

    {
        RegistryKey key;  // reading alone never creates the file
        EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ));
        EXPECT_NE(access(path().c_str(), F_OK), 0);
    }
    std::FILE* empty = std::fopen(path().c_str(), "wb");  // an empty file is an empty store
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    EXPECT_NE(Listing().find("ist leer"), std::string::npos);
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        std::int32_t v = -1;
        key.Write(&v, 4, "ComPort", REG_DWORD);
        key.WriteString("C:\\bild \"1\".png", "ImagePath");
        key.WriteDouble(5.0, "TurnCount");
        key.WriteMultiString("a\0b\0", "PicPaths");
        ASSERT_TRUE(key.OpenSubKey("Settings"));
    }
    std::string s = Listing();
    EXPECT_NE(s.find("[HKEY_CURRENT_USER\\Software\\Kivo\\Wirbelix]"), std::string::npos) << s;
    EXPECT_NE(s.find("ComPort = REG_DWORD -1 (0xFFFFFFFF)"), std::string::npos) << s;
    EXPECT_NE(s.find("ImagePath = REG_SZ \"C:\\\\bild \\\"1\\\".png\""), std::string::npos) << s;
    EXPECT_NE(s.find("TurnCount = REG_SZ \"5\"  (1 Bytes)"), std::string::npos) << s;
    EXPECT_NE(s.find("PicPaths = REG_MULTI_SZ \"a\", \"b\""), std::string::npos) << s;
    EXPECT_NE(s.find("[HKEY_CURRENT_USER\\Software\\Kivo\\Wirbelix\\Settings]"), std::string::npos) << s;
}


// The listing only reads: whatever it finds, the folder stays as it was, byte for byte, and the
// listing says what it found; a store that holds settings is never called empty.
TEST_F(SettingsListingTest, SaysWhatItFindsAndChangesNothing) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> make;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {"garbage", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(5000, 'Z'); }, 1,
         {"ist beschädigt (sie ist keine SQLite-Datenbank)", "Sie bleibt unverändert"}},
        {"another program's database",
         [](const std::string& p) { RunSql(p, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('x');"); }, 1,
         {"keine Einstellungsdatei von Wirbelix (sie enthält die Tabellen notes)"}},
        {"a store cut short",
         [](const std::string& p) {
             for (int i = 0; i < 300; ++i) StoreStarSize(i);
             RegistryKey key;
             ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
             for (int i = 0; i < 300; ++i) key.WriteString(std::string(400, 'b'), ("P" + std::to_string(i)).c_str());
             SettingsStore::Shutdown();
             ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(std::filesystem::file_size(p) / 2)), 0);
         },
         1, {"ist beschädigt"}},
        {"a store in a read-only folder",
         [](const std::string& p) {
             StoreStarSize(4);
             SettingsStore::Shutdown();
             ASSERT_EQ(chmod(std::filesystem::path(p).parent_path().c_str(), 0555), 0);
         },
         0,
         {"StarSize = REG_DWORD 4 (0x00000004)", "Einstellungsdatei: ",
          "Sie kann nur gelesen werden (der Ordner "}},
        {"a store a running copy holds open", [](const std::string&) { StoreStarSize(5); }, 0,
         {"StarSize = REG_DWORD 5 (0x00000005)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::Shutdown();
        c.make(path());
        const auto before = FolderContents(dir());
        const std::string said = Listing(c.status);
        EXPECT_EQ(Differences(FolderContents(dir()), before), "");
        for (const std::string& text : c.said) EXPECT_NE(said.find(text), std::string::npos) << said;
        EXPECT_NE(said.find(path()), std::string::npos) << said;
        EXPECT_EQ(said.find("Keine Einstellungen gespeichert"), std::string::npos) << said;
        SettingsStore::Shutdown();
        chmod(dir().c_str(), 0700);
        for (const auto& entry : std::filesystem::directory_iterator(dir())) std::filesystem::remove(entry.path());
    }
}

}  // namespace
}  // namespace wirbelix
