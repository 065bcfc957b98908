// The profile file at its size bound: listing every key of a 4 MB section
// and every section, and reading the last key. Each must grow linearly with
// the file (a quadratic listing took 92 s at this size).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/profile.h"

namespace {

// A profile of about 4 MB in a temporary file: one section of distinct keys
// or many sections, removed at the end.
class BigProfile {
public:
    explicit BigProfile(bool sections)
    {
        char name[] = "/tmp/ostrel-bench-profile-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        path_ = name;
        std::string text = sections ? "" : "[Big]\n";
        for (int i = 0; text.size() < (4u << 20) - 64; ++i)
            text += sections ? "[Section " + std::to_string(i) + "]\n" : "Key " + std::to_string(i) + "=value\n";
        text += "[Last]\nKey=v\n";
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
        bytes_ = text.size();
    }
    ~BigProfile() { std::remove(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }
    size_t Bytes() const { return bytes_; }

private:
    std::string path_;
    size_t bytes_ = 0;
};

void BM_ProfileListKeys(benchmark::State& state)
{
    BigProfile file(false);
    std::vector<char> buf(8u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileStringA("Big", nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), file.Path()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes()));
}
BENCHMARK(BM_ProfileListKeys)->Unit(benchmark::kMillisecond);

void BM_ProfileListSections(benchmark::State& state)
{
    BigProfile file(true);
    std::vector<char> buf(8u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileStringA(nullptr, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), file.Path()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes()));
}
BENCHMARK(BM_ProfileListSections)->Unit(benchmark::kMillisecond);

void BM_ProfileReadLastKey(benchmark::State& state)
{
    BigProfile file(true);
    char buf[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileStringA("Last", "Key", "", buf, sizeof buf, file.Path()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes()));
}
BENCHMARK(BM_ProfileReadLastKey)->Unit(benchmark::kMillisecond);

}  // namespace
