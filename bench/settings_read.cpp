// The view's start-up access to the store: open the default key, read the eleven game
// settings, close.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "settings/RegistryKey.h"

namespace {

using namespace wirbelix;

void FillStore() {
    RegistryKey key;
    key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE);
    std::int32_t v = 1;
    for (const char* name : {"StarSize", "ComPort", "ImageX", "ImageY", "RotorX", "RotorY", "StepStart", "StepCount"})
        key.WriteDword(v, name);
    key.WriteString("/home/user/Bilder/hintergrund.png", "ImagePath");
    key.WriteString("/home/user/Bilder/zeiger.png", "RotorPath");
    key.WriteDouble(5.0, "TurnCount");
}

// A filled store in a temporary folder for the lifetime of one benchmark.
class TemporaryStore {
public:
    TemporaryStore() {
        char dir[] = "/tmp/wirbelix-bench-XXXXXX";
        dir_ = mkdtemp(dir) ? dir : "/tmp";
        path_ = dir_ + "/settings.sqlite";
        setenv("WIRBELIX_SETTINGS", path_.c_str(), 1);
        SettingsStore::Shutdown();
        FillStore();
    }
    ~TemporaryStore() {
        SettingsStore::Shutdown();
        for (const char* suffix : {"-wal", "-shm", ""}) unlink((path_ + suffix).c_str());
        rmdir(dir_.c_str());
    }

private:
    std::string dir_, path_;
};

void BM_ReadGameSettings(benchmark::State& state) {
    TemporaryStore store;
    for (auto _ : state) {
        RegistryKey key;
        key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE);
        std::int32_t v[8];
        const char* names[] = {"StarSize", "ComPort", "ImageX", "ImageY", "RotorX", "RotorY", "StepStart", "StepCount"};
        for (int i = 0; i < 8; ++i) key.ReadDword(&v[i], names[i]);
        std::string image, rotor;
        key.ReadString(&image, "ImagePath");
        key.ReadString(&rotor, "RotorPath");
        double turns = 0;
        key.ReadDouble(&turns, "TurnCount");
        key.Close();
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(turns);
    }
}
BENCHMARK(BM_ReadGameSettings)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The same from a cold start: the first access of a process also opens the file.
void BM_ReadGameSettingsColdOpen(benchmark::State& state) {
    TemporaryStore store;
    for (auto _ : state) {
        SettingsStore::Shutdown();
        RegistryKey key;
        key.Open(HKEY_CURRENT_USER, nullptr, REG_MODE_CREATE);
        std::int32_t v = 0;
        key.ReadDword(&v, "StarSize");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadGameSettingsColdOpen)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
