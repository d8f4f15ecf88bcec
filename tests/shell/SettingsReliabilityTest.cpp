// The store under the conditions a user's machine produces: programs killed mid-write, two
// copies writing at once, damaged files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "settings/RegistryKey.h"

namespace wirbelix {
namespace {

// ---- Child processes: this test program run again with a role in the environment ----------

// Writes values "V<i>" = i for i from WIRBELIX_CHILD_FROM to WIRBELIX_CHILD_TO (or forever),
// one RegistryKey per write as the program's callers do, and reports each finished write on
// standard output as a line with its number.
[[noreturn]] void RunWriter() {
    long from = std::atol(std::getenv("WIRBELIX_CHILD_FROM"));
    long to = std::atol(std::getenv("WIRBELIX_CHILD_TO"));
    for (long i = from; to < 0 || i <= to; ++i) {
        RegistryKey key;
        if (!key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE)) _exit(3);
        std::int32_t v = static_cast<std::int32_t>(i);
        std::string name = "V" + std::to_string(i);
        if (!key.Write(&v, 4, name.c_str(), REG_DWORD)) _exit(4);
        std::string text = std::string(200, 'x') + std::to_string(i);  // longer pages too
        if (!key.WriteString(text, ("S" + std::to_string(i)).c_str())) _exit(5);
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    _exit(0);
}

// The test program started with a role in its environment is a writer, not a test run: the
// global set-up, which runs once every static object of the program exists, turns it into one
// before any test starts.
class WriterRole : public ::testing::Environment {
public:
    void SetUp() override {
        if (const char* role = std::getenv("WIRBELIX_CHILD_ROLE"); role && std::string(role) == "writer") RunWriter();
    }
};
[[maybe_unused]] ::testing::Environment* const kWriterRole =
    ::testing::AddGlobalTestEnvironment(new WriterRole);

// The number of the last write a child reported in line, or -1 for the test framework's own
// lines.
long ReportedWrite(const char* line) {
    return std::isdigit(static_cast<unsigned char>(line[0])) ? std::atol(line) : -1;
}

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child SpawnWriter(long from, long to) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("WIRBELIX_CHILD_ROLE", "writer", 1);
        setenv("WIRBELIX_CHILD_FROM", std::to_string(from).c_str(), 1);
        setenv("WIRBELIX_CHILD_TO", std::to_string(to).c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, fdopen(pipeFds[0], "r")};
}

// The values the store holds now, read through a fresh connection.
std::vector<long> StoredValues(long from, long to) {
    SettingsStore::Shutdown();
    std::vector<long> found;
    RegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ)) return found;
    for (long i = from; i <= to; ++i) {
        std::int32_t v = -1;
        if (key.Read(&v, 4, ("V" + std::to_string(i)).c_str(), REG_DWORD) && v == i) found.push_back(i);
    }
    return found;
}

using SettingsReliabilityTest = SettingsFixture;

TEST_F(SettingsReliabilityTest, KilledWriterNeverLosesFinishedWritesOrTheFile) {
    long next = 0;
    for (int round = 0; round < 8; ++round) {
        Child c = SpawnWriter(next, -1);
        ASSERT_NE(c.out, nullptr);
        // Let it finish a varying number of writes, then kill it wherever it is.
        long last = -1;
        char line[64];
        for (int n = 0; n < 5 + round * 7 && std::fgets(line, sizeof line, c.out);) {
            if (ReportedWrite(line) >= 0) {
                last = ReportedWrite(line);
                ++n;
            }
        }
        kill(c.pid, SIGKILL);
        while (std::fgets(line, sizeof line, c.out))  // reported before death
            if (ReportedWrite(line) >= 0) last = ReportedWrite(line);
        std::fclose(c.out);
        int status = 0;
        waitpid(c.pid, &status, 0);
        ASSERT_GE(last, next) << "the writer finished nothing in round " << round;

        std::vector<long> stored = StoredValues(0, last);
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(last + 1)) << "round " << round;
        next = last + 1;
    }
    // The file was never moved aside as damaged.
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
}

TEST_F(SettingsReliabilityTest, TwoProcessesWritingAtOnceLoseNothing) {
    const long kPerWriter = 150;
    Child a = SpawnWriter(0, kPerWriter - 1);
    Child b = SpawnWriter(kPerWriter, 2 * kPerWriter - 1);
    // This process reads and writes too, as a third copy of the program would.
    for (int i = 0; i < 50; ++i) {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        std::int32_t v = i;
        ASSERT_TRUE(key.Write(&v, 4, "Parent", REG_DWORD)) << key.LastError;
        std::int32_t ignored = 0;
        key.Read(&ignored, 4, "V1", REG_DWORD);
    }
    for (Child* c : {&a, &b}) {
        char line[64];
        while (std::fgets(line, sizeof line, c->out)) {
        }
        std::fclose(c->out);
        int status = 0;
        waitpid(c->pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed: " << status;
    }
    EXPECT_EQ(StoredValues(0, 2 * kPerWriter - 1).size(), static_cast<std::size_t>(2 * kPerWriter));
}

// Copies started together on a new file all use it: none may fail to open it while another
// turns it into its journal mode, or find it half made and move it aside as another program's
// file with what the others have written.
TEST_F(SettingsReliabilityTest, CopiesStartingTogetherOnANewFileShareIt) {
    const long kPerWriter = 3;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string file = dir() + "/new-" + std::to_string(round) + ".sqlite";
        setenv("WIRBELIX_SETTINGS", file.c_str(), 1);
        SettingsStore::Shutdown();
        std::vector<Child> writers;
        for (long w = 0; w < 3; ++w) writers.push_back(SpawnWriter(w * kPerWriter, (w + 1) * kPerWriter - 1));
        for (Child& c : writers) {
            char line[64];
            while (std::fgets(line, sizeof line, c.out)) {
            }
            std::fclose(c.out);
            int status = 0;
            waitpid(c.pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed: " << status;
        }
        EXPECT_EQ(StoredValues(0, 3 * kPerWriter - 1).size(), static_cast<std::size_t>(3 * kPerWriter));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SettingsReliabilityTest, DamagedFileIsKeptAsideAndDefaultsApply) {
    // A real store first, then its file cut short in the middle of its pages.
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(key.WriteString(std::string(300, 'a'), ("P" + std::to_string(i)).c_str()));
    }
    SettingsStore::Shutdown();
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"garbage", std::string(5000, '\x5A')},
        {"header only", std::string("SQLite format 3\0", 16) + std::string(84, '\xFF')},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        SettingsStore::Shutdown();
        WriteFile(path(), bytes);
        std::remove((path() + "-wal").c_str());
        std::remove((path() + "-shm").c_str());
        RegistryKey key;
        std::int32_t v = 77;
        bool opened = key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ);
        EXPECT_FALSE(opened && key.Read(&v, 4, "StarSize", REG_DWORD));
        EXPECT_EQ(v, 77);  // the caller's default survives
        // Writing works again on a fresh store.
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        v = 3;
        ASSERT_TRUE(key.Write(&v, 4, "StarSize", REG_DWORD));
    }
    // Each damaged non-empty file was kept beside the new store, never deleted.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        if (entry.path().filename().string().find("settings.sqlite.damaged-") == 0 &&
            entry.path().string().find("-wal") == std::string::npos &&
            entry.path().string().find("-shm") == std::string::npos)
            ++kept;
    EXPECT_GE(kept, 2);
}

// Another program holds the store's write lock for longer than any write may wait (the end of
// the program must not hang on it): the writes fail after a bounded wait, each setting that
// could not be stored is named on stderr, and once the lock is gone writing works again.
TEST_F(SettingsReliabilityTest, ALockHeldByAnotherProgramIsWaitedForBrieflyAndEachLossIsSaid) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        ASSERT_TRUE(key.OpenSubKey("Settings", false));
        std::int32_t v = 1;
        ASSERT_TRUE(key.Write(&v, 4, "StarSize", REG_DWORD));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // What the program writes as it ends: the frame's placement, then the view's settings.
    const std::vector<std::string> names = {"LastPosX", "LastPosY", "LastSizeX", "LastSizeY", "Maximized",
                                            "ToolbarFlat", "StarSize", "ComPort", "ImageX", "ImageY"};
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));  // reading is not held up
        ASSERT_TRUE(key.OpenSubKey("Settings", false));
        std::int32_t v = 2;
        for (const std::string& name : names) EXPECT_FALSE(key.Write(&v, 4, name.c_str(), REG_DWORD)) << name;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string said = ::testing::internal::GetCapturedStderr();
    // A bound far from both: the old wait was ten seconds for each write.
    EXPECT_LT(waited, std::chrono::seconds(20));
    for (const std::string& name : names) {
        EXPECT_NE(said.find("Die Einstellung \"" + name + "\" konnte nicht gespeichert werden"), std::string::npos)
            << name << " in: " << said;
    }
    EXPECT_NE(said.find("gesperrt: " + path()), std::string::npos) << said;

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
    ASSERT_TRUE(key.OpenSubKey("Settings", false));
    std::int32_t v = 3;
    EXPECT_TRUE(key.Write(&v, 4, "StarSize", REG_DWORD));
    v = 0;
    EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD));
    EXPECT_EQ(v, 3);
}

TEST_F(SettingsReliabilityTest, TruncatedDatabaseIsDetectedAtOpen) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(key.WriteString(std::string(400, 'b'), ("P" + std::to_string(i)).c_str()));
    }
    SettingsStore::Shutdown();  // checkpoints the WAL into the file
    ASSERT_EQ(truncate(path().c_str(), static_cast<off_t>(std::filesystem::file_size(path()) / 2)), 0);
    RegistryKey key;
    std::string text = "default";
    if (key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ)) key.ReadString(&text, "P299");
    EXPECT_EQ(text, "default");
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
    EXPECT_TRUE(key.WriteString("new", "P0"));
}

TEST_F(SettingsReliabilityTest, UnopenablePathFailsQuietlyAndIsLeftAlone) {
    ASSERT_EQ(mkdir(path().c_str(), 0700), 0);  // a directory where the file should be
    RegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
    std::int32_t v = 5;
    EXPECT_FALSE(key.Read(&v, 4, "StarSize", REG_DWORD));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(std::filesystem::is_directory(path()));

    // A file this process may not even read. Permissions do not bind root, which reads such a
    // file as a read-only one (the next test), so this part needs an ordinary user.
    if (geteuid() != 0) {
        rmdir(path().c_str());
        {
            RegistryKey writer;
            ASSERT_TRUE(writer.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
            ASSERT_TRUE(writer.Write(&v, 4, "StarSize", REG_DWORD));
        }
        SettingsStore::Shutdown();
        chmod(path().c_str(), 0);
        EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        chmod(path().c_str(), 0600);
        EXPECT_TRUE(std::filesystem::exists(path()));
    }
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file without write permission is read but never written, by any user including root.
TEST_F(SettingsReliabilityTest, FileWithoutWritePermissionIsReadButNeverWritten) {
    {
        RegistryKey writer;
        ASSERT_TRUE(writer.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        std::int32_t v = 4;
        ASSERT_TRUE(writer.Write(&v, 4, "StarSize", REG_DWORD));
    }
    SettingsStore::Shutdown();  // checkpoints the WAL into the file
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    const std::string before = FileBytes(path());

    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ)) << key.LastError;
    std::int32_t v = 0;
    EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD)) << key.LastError;
    EXPECT_EQ(v, 4);

    KeyHandle existing = HKEY_NONE;
    ASSERT_EQ(SettingsStore::CreateKey(HKEY_CURRENT_USER, "Software\\Kivo\\Wirbelix", &existing),
              kErrorSuccess);
    const std::uint8_t bytes[4] = {9, 0, 0, 0};
    EXPECT_EQ(SettingsStore::SetValue(existing, "StarSize", REG_DWORD, bytes), kErrorAccessDenied);
    EXPECT_EQ(SettingsStore::SetValue(existing, "New", REG_DWORD, bytes), kErrorAccessDenied);
    KeyHandle created = HKEY_NONE;
    EXPECT_EQ(SettingsStore::CreateKey(HKEY_CURRENT_USER, "Software\\Other", &created),
              kErrorAccessDenied);

    v = 0;
    EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD));
    EXPECT_EQ(v, 4);
    SettingsStore::Shutdown();
    EXPECT_EQ(FileBytes(path()), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
    chmod(path().c_str(), 0600);
}


// Every file in folder with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = FileBytes(entry.path().string());
    return files;
}

// A real SQLite database of another program (or an older layout), made without the store.
std::string ForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return FileBytes(path);
}

// A file the store cannot use, found as the program starts (the frame reads its settings with
// REG_MODE_CREATE): it is kept aside unchanged, the defaults apply, one German warning names
// the copy, and the new store keeps what is written from then on.
TEST_F(SettingsReliabilityTest, AnUnusableFileIsKeptAsideUnchangedAndNamedInOneWarning) {
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> make;
        const char* said;
    } cases[] = {
        {"garbage", [](const std::string& p) { WriteFile(p, std::string(5000, '\x5A')); return FileBytes(p); },
         "ist beschädigt (sie ist keine SQLite-Datenbank)"},
        {"another program's database",
         [](const std::string& p) {
             return ForeignDatabase(p, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                                       "INSERT INTO notes(text) VALUES('Einkauf');");
         },
         "ist keine Einstellungsdatei von Wirbelix (sie enthält die Tabellen notes)"},
        {"a keys table of another layout",
         [](const std::string& p) { return ForeignDatabase(p, "CREATE TABLE keys(path TEXT, value BLOB);"); },
         "ist keine Einstellungsdatei von Wirbelix (sie enthält die Tabellen keys)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::Shutdown();
        for (const auto& entry : std::filesystem::directory_iterator(dir())) std::filesystem::remove(entry.path());
        const std::string before = c.make(path());

        std::int32_t v = 77;
        {
            RegistryKey key;
            ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
            EXPECT_FALSE(key.Read(&v, 4, "StarSize", REG_DWORD));
            EXPECT_EQ(v, 77);
            v = 3;
            EXPECT_TRUE(key.Write(&v, 4, "StarSize", REG_DWORD));
        }
        std::vector<std::string> copies;
        for (const auto& [name, bytes] : FolderContents(dir()))
            if (name.starts_with("settings.sqlite.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                copies.push_back(dir() + "/" + name);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(FileBytes(copies[0]), before) << "the copy is the file as it was found";

        const std::vector<std::string> warnings = SettingsStore::TakeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.said), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("aufbewahrt als " + copies[0] + "."), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("Standardeinstellungen"), std::string::npos) << warnings[0];
        EXPECT_TRUE(SettingsStore::TakeWarnings().empty()) << "said once";

        SettingsStore::Shutdown();
        v = 0;
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_READ));
        EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD));
        EXPECT_EQ(v, 3);
        EXPECT_TRUE(SettingsStore::TakeWarnings().empty()) << "the new store is sound";
    }
}

// A folder without write permission (a mode bit that binds root as well as users): the stored
// values are read and used, nothing is written or made in the folder, and the warning says
// that changes cannot be kept.
TEST_F(SettingsReliabilityTest, AReadOnlyFolderIsReadAndTheWarningSaysChangesCannotBeKept) {
    {
        RegistryKey writer;
        ASSERT_TRUE(writer.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
        ASSERT_TRUE(writer.OpenSubKey("Settings", false));
        std::int32_t v = 4;
        ASSERT_TRUE(writer.Write(&v, 4, "StarSize", REG_DWORD));
    }
    SettingsStore::Shutdown();  // folds the log into the file and removes it
    ASSERT_EQ(chmod(dir().c_str(), 0555), 0);
    const auto before = FolderContents(dir());

    std::int32_t v = 0;
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE)) << key.LastError;
        ASSERT_TRUE(key.OpenSubKey("Settings", false)) << key.LastError;
        EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD)) << key.LastError;
        EXPECT_EQ(v, 4);
        std::int32_t changed = 9;
        EXPECT_FALSE(key.Write(&changed, 4, "StarSize", REG_DWORD));
        EXPECT_FALSE(key.OpenSubKey("New", false));
    }
    const std::vector<std::string> warnings = SettingsStore::TakeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Die Einstellungsdatei " + path() + " kann nur gelesen werden (der Ordner " + dir() +
                               " ist schreibgeschützt). Die gespeicherten Einstellungen gelten, aber Änderungen "
                               "können nicht gespeichert werden.");
    SettingsStore::Shutdown();
    EXPECT_TRUE(FolderContents(dir()) == before) << "the folder was changed";
    chmod(dir().c_str(), 0700);
}

// The same on a real read-only file system and on a full disk, each a small file system of its
// own (needs the right to mount, which a test run as root in a container may lack).
TEST_F(SettingsReliabilityTest, AReadOnlyFileSystemAndAFullDiskAreReadAndSaid) {
    const std::string mountPoint = dir() + "/mnt";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    if (std::system(("mount -t tmpfs -o size=256k tmpfs " + mountPoint + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    struct Unmount {
        std::string at;
        ~Unmount() {
            SettingsStore::Shutdown();
            if (std::system(("umount " + at).c_str()) != 0) ADD_FAILURE() << "still mounted: " << at;
        }
    } unmount{mountPoint};
    const std::string store = mountPoint + "/settings.sqlite";
    setenv("WIRBELIX_SETTINGS", store.c_str(), 1);
    const struct {
        const char* what;
        const char* remount;  // made after the values were stored
        const char* reason;
    } cases[] = {
        {"read-only file system", "mount -o remount,ro ", "der Datenträger ist schreibgeschützt"},
        {"full disk", nullptr, "der Datenträger ist voll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            RegistryKey writer;
            ASSERT_TRUE(writer.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE));
            std::int32_t v = 6;
            ASSERT_TRUE(writer.Write(&v, 4, "StarSize", REG_DWORD));
        }
        SettingsStore::Shutdown();
        if (c.remount) {
            ASSERT_EQ(std::system((c.remount + mountPoint).c_str()), 0);
        } else {
            std::ofstream filler(mountPoint + "/filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), block.size())) {
            }
        }
        std::int32_t v = 0;
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE)) << key.LastError;
        EXPECT_TRUE(key.Read(&v, 4, "StarSize", REG_DWORD)) << key.LastError;
        EXPECT_EQ(v, 6);
        const std::vector<std::string> warnings = SettingsStore::TakeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("kann nur gelesen werden (" + std::string(c.reason) + ")"), std::string::npos)
            << warnings[0];
        SettingsStore::Shutdown();
        if (c.remount) {
            ASSERT_EQ(std::system(("mount -o remount,rw " + mountPoint).c_str()), 0);
        }
    }
}

}  // namespace
}  // namespace wirbelix
