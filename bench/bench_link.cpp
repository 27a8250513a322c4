// Throughput of the instrument link: messages through two complete link stacks over the
// in-memory reliable medium (with a plain memcpy of the same bytes as the limit), and the
// payload compressor on the kinds of data the instrument sends.
#include "comcompr.h"
#include "linkharness.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace NLinkTest;

namespace
{
void BM_LinkStacks(benchmark::State& state)
{
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    CSimMedium medium(CSimMedium::eReliable);
    SStack desktop(medium.Side(0), {1}, true);
    SStack controller(medium.Side(1), {1}, false);
    desktop.m_Link.Init();
    while (desktop.m_pMonitor->m_iLinkUp == 0)
        medium.Pump();
    TBytes const data = Pattern(uiSize, 1);
    CRecordingChannel& from = desktop.Channel(1);
    CRecordingChannel& to = controller.Channel(1);
    for (auto _ : state)
    {
        from.Send(7, data);
        while (to.m_aReceived.empty() || from.m_aSent.empty())
            medium.Pump();
        benchmark::DoNotOptimize(to.m_aReceived.back().m_Data.data());
        to.m_aReceived.clear();
        from.m_aSent.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uiSize));
}
BENCHMARK(BM_LinkStacks)->Arg(16)->Arg(1024)->Arg(3000)->Arg(65536);

// The limit: the same bytes copied once.
void BM_Memcpy(benchmark::State& state)
{
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const src = Pattern(uiSize, 1);
    TBytes dst(uiSize);
    for (auto _ : state)
    {
        std::memcpy(dst.data(), src.data(), uiSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uiSize));
}
BENCHMARK(BM_Memcpy)->Arg(16)->Arg(1024)->Arg(3000)->Arg(65536);

TBytes Payload(int iKind)
{
    TBytes data(1029);
    if (iKind == 1)
    {
        std::string const s = "Cycle 3  P1 = 17.304 psig  P2 = 8.112 psig  T = 25.02 C\r\n";
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(s[i % s.size()]);
    }
    else if (iKind == 2)
        for (std::size_t i = 0; i + 4 <= data.size(); i += 4)
        {
            float const f = 17.3f + 0.001f * static_cast<float>(i % 97);
            std::memcpy(&data[i], &f, 4);
        }
    return data;
}

void BM_Compress(benchmark::State& state)
{
    TBytes const in = Payload(static_cast<int>(state.range(0)));
    TBytes out(in.size() + in.size() / 8 + 2);
    unsigned char table[256];
    unsigned short uiOut = 0;
    for (auto _ : state)
    {
        uiOut = s_Compress(in.data(), static_cast<unsigned short>(in.size()), out.data(), table);
        benchmark::DoNotOptimize(uiOut);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(uiOut) / static_cast<double>(in.size());
    state.SetLabel(state.range(0) == 0 ? "zeros" : state.range(0) == 1 ? "text" : "floats");
}
BENCHMARK(BM_Compress)->Arg(0)->Arg(1)->Arg(2);

void BM_CompressRep(benchmark::State& state)
{
    TBytes in = Payload(static_cast<int>(state.range(0)));
    unsigned char buf1[1200], buf2[1200], table[256];
    unsigned char ubPasses = 0;
    unsigned char* pOut = nullptr;
    unsigned short uiOut = 0;
    for (auto _ : state)
    {
        s_CompressRep(in.data(), static_cast<unsigned short>(in.size()), buf1, buf2, table,
                      &ubPasses, &pOut, &uiOut);
        benchmark::DoNotOptimize(uiOut);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(uiOut + 1) / static_cast<double>(in.size());
    state.counters["passes"] = ubPasses;
    state.SetLabel(state.range(0) == 0 ? "zeros" : state.range(0) == 1 ? "text" : "floats");
}
BENCHMARK(BM_CompressRep)->Arg(0)->Arg(1)->Arg(2);

void BM_Uncompress(benchmark::State& state)
{
    TBytes const in = Payload(static_cast<int>(state.range(0)));
    TBytes packed(in.size() + in.size() / 8 + 2);
    unsigned char table[256];
    packed.resize(
        s_Compress(in.data(), static_cast<unsigned short>(in.size()), packed.data(), table));
    TBytes out(in.size());
    for (auto _ : state)
    {
        unsigned short uiOut = 0;
        s_UncompressBounded(packed.data(), static_cast<unsigned short>(packed.size()), out.data(),
                            static_cast<unsigned short>(out.size()), table, &uiOut);
        benchmark::DoNotOptimize(uiOut);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.SetLabel(state.range(0) == 0 ? "zeros" : state.range(0) == 1 ? "text" : "floats");
}
BENCHMARK(BM_Uncompress)->Arg(0)->Arg(1)->Arg(2);
} // namespace
