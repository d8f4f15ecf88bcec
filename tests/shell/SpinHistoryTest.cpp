// The history of spins in the settings file: what is kept, in which game, within its bound, and
// that a writer killed at any moment loses no spin it finished.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "settings/RegistryKey.h"
#include "settings/SpinHistory.h"
#include "shell/HistoryRecorder.h"

namespace wirbelix {
namespace {

SpinRecord Spin(int player, int section, int holdMs, std::int64_t timeMs = 1'700'000'000'000) {
    SpinRecord r;
    r.timeMs = timeMs;
    r.player = player;
    r.section = section;
    r.sections = 6;
    r.holdMs = holdMs;
    r.strength = holdMs / 2000.0;
    r.turns = 2.5 + holdMs / 1000.0;
    return r;
}

// The test program started as a history writer: adds spins with holds 0, 1, 2, ... forever and
// reports each finished one on standard output.
class HistoryWriterRole : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv("WIRBELIX_CHILD_ROLE");
        if (!role || std::string(role) != "history-writer") return;
        for (int i = 0;; ++i) {
            if (SpinHistory::Add(Spin(i % 2, i % 6 + 1, i)) != kErrorSuccess) _exit(3);
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
    }
};
[[maybe_unused]] ::testing::Environment* const kHistoryWriterRole =
    ::testing::AddGlobalTestEnvironment(new HistoryWriterRole);

using SpinHistoryTest = SettingsFixture;

TEST_F(SpinHistoryTest, KeepsEverySpinWithItsGameAndReadingMakesNoFile) {
    std::vector<SpinRecord> spins;
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    EXPECT_TRUE(spins.empty());
    EXPECT_FALSE(std::filesystem::exists(path())) << "reading the history made the settings file";

    SpinRecord start = Spin(0, 4, 1200, 1'700'000'000'123);
    start.fromStart = true;
    ASSERT_EQ(SpinHistory::Add(start), kErrorSuccess);
    ASSERT_EQ(SpinHistory::Add(Spin(1, 2, 300)), kErrorSuccess);
    ASSERT_EQ(SpinHistory::BeginGame(1'700'000'100'000), kErrorSuccess);
    ASSERT_EQ(SpinHistory::Add(Spin(0, 6, 1999)), kErrorSuccess);

    SettingsStore::Shutdown();  // read back through a new connection
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), 3u);
    EXPECT_EQ(spins[0].game, spins[1].game);
    EXPECT_LT(spins[1].game, spins[2].game) << "the new game did not begin";
    EXPECT_LT(spins[0].id, spins[1].id);
    EXPECT_TRUE(spins[0].fromStart);
    EXPECT_EQ(spins[0].timeMs, 1'700'000'000'123);
    EXPECT_EQ(spins[0].section, 4);
    EXPECT_EQ(spins[0].holdMs, 1200);
    EXPECT_DOUBLE_EQ(spins[0].strength, 0.6);
    EXPECT_DOUBLE_EQ(spins[0].turns, 3.7);
    EXPECT_EQ(spins[1].player, 1);
    EXPECT_FALSE(spins[1].fromStart);
    EXPECT_EQ(spins[2].section, 6);

    // The settings beside it are untouched, and the listing still takes the file for the store.
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Kivo\\Wirbelix\\Settings", REG_MODE_CREATE));
    ASSERT_TRUE(key.WriteDword(7, "StarSize"));
    ASSERT_EQ(SpinHistory::Add(Spin(1, 1, 5)), kErrorSuccess);
    std::int32_t v = 0;
    ASSERT_TRUE(key.ReadDword(&v, "StarSize"));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(SettingsStore::ForEachValue([](const SettingsStore::ValueView&) {}).state,
              SettingsStore::Listing::State::kValues);
}

TEST_F(SpinHistoryTest, OnlyTheNewestAreKept) {
    ASSERT_EQ(SpinHistory::Add(Spin(0, 1, 1)), kErrorSuccess);
    // Fill past the bound in one transaction, as many evenings of play would.
    ASSERT_EQ(SettingsStore::WithDatabase(true, [](sqlite3* db) {
                  return sqlite3_exec(db,
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10010) "
                                      "INSERT INTO spins(game, time, player, start, section, sections, hold, strength, turns) "
                                      "SELECT 1, i, 0, 0, 1 + i % 6, 6, i, 0.5, 3.0 FROM n",
                                      nullptr, nullptr, nullptr);
              }),
              kErrorSuccess);
    ASSERT_EQ(SpinHistory::BeginGame(5), kErrorSuccess);
    ASSERT_EQ(SpinHistory::Add(Spin(1, 3, 77777)), kErrorSuccess);

    std::vector<SpinRecord> spins;
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), static_cast<std::size_t>(SpinHistory::kKept));
    EXPECT_EQ(spins.back().holdMs, 77777);
    EXPECT_EQ(spins.front().holdMs, 10010 - SpinHistory::kKept + 2) << "not the newest that were kept";
    EXPECT_EQ(spins.back().id - spins.front().id, SpinHistory::kKept - 1);

    ASSERT_EQ(SpinHistory::Load(&spins, 2), kErrorSuccess);
    ASSERT_EQ(spins.size(), 2u);
    EXPECT_EQ(spins[1].holdMs, 77777);
}

TEST_F(SpinHistoryTest, AKilledWriterLosesNoSpinItFinished) {
    int last = -1;
    for (int round = 0; round < 4; ++round) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("WIRBELIX_CHILD_ROLE", "history-writer", 1);
            execl("/proc/self/exe", "child", "--gtest_brief=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[64];
        int reported = -1;
        for (int n = 0; n < 3 + round * 5 && std::fgets(line, sizeof line, lines);)
            if (std::isdigit(static_cast<unsigned char>(line[0]))) reported = std::atoi(line), ++n;
        kill(pid, SIGKILL);
        while (std::fgets(line, sizeof line, lines))
            if (std::isdigit(static_cast<unsigned char>(line[0]))) reported = std::atoi(line);
        std::fclose(lines);
        waitpid(pid, nullptr, 0);
        ASSERT_GE(reported, 0) << "the writer finished nothing in round " << round;

        SettingsStore::Shutdown();
        std::vector<SpinRecord> spins;
        ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
        // Every round's writer starts again at 0: each finished spin of this round is there.
        const std::size_t before = static_cast<std::size_t>(last + 1);
        ASSERT_GE(spins.size(), before + reported + 1) << "round " << round;
        last = static_cast<int>(spins.size()) - 1;
        for (std::size_t i = 1; i < spins.size(); ++i) ASSERT_LT(spins[i - 1].id, spins[i].id);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
}

TEST_F(SpinHistoryTest, TheRecorderWritesEveryResultAndNewGameInOrder) {
    std::int64_t now = 1'800'000'000'000;
    {
        HistoryRecorder recorder([&] { return now += 1000; });
        SpinResult r;
        r.player = 1;
        r.section = 5;
        r.sections = 8;
        r.holdMs = 640;
        r.strength = 0.32;
        r.turns = 4.25;
        recorder.SpinRested(r);
        recorder.NewGameBegan();
        r.player = 0;
        r.fromStart = true;
        recorder.SpinRested(r);
        recorder.Flush();
        std::vector<SpinRecord> spins;
        ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
        ASSERT_EQ(spins.size(), 2u) << "Flush returned before the writes";
        EXPECT_EQ(spins[0].player, 1);
        EXPECT_EQ(spins[0].section, 5);
        EXPECT_EQ(spins[0].sections, 8);
        EXPECT_EQ(spins[0].timeMs, 1'800'000'001'000);
        EXPECT_TRUE(spins[1].fromStart);
        EXPECT_LT(spins[0].game, spins[1].game);
        recorder.SpinRested(r);  // written before the recorder goes
    }
    std::vector<SpinRecord> spins;
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), 3u);
    EXPECT_EQ(spins[2].game, spins[1].game);

    // The next start of the program begins a game with its first spin, not before; two new
    // games without a spin between them leave no empty game behind.
    HistoryRecorder next([&] { return now += 1000; });
    next.NewGameBegan();
    next.NewGameBegan();
    next.Flush();
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), 3u);
    next.SpinRested(SpinResult{});
    next.Flush();
    ASSERT_EQ(SpinHistory::Load(&spins), kErrorSuccess);
    ASSERT_EQ(spins.size(), 4u);
    EXPECT_EQ(spins[3].game, spins[2].game + 1);
}

}  // namespace
}  // namespace wirbelix
