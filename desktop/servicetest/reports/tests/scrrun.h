// The recorded run of the statistics' references (tests/fixtures/scrstat_ref.py): the
// script's integer generator with the same double arithmetic, so that the float32 records
// agree bit for bit, and a run's table merged block by block as the instrument sends it.
#pragma once

#include "filemanager.h"
#include "scrcollecteddata.h"
#include "scrdata.h"
#include "textdocument.h"

#include <cstdint>
#include <memory>
#include <vector>

// A service-test document of its own file, whose collected data keep the blocks of a long
// run there (only the block being filled stays in memory).
class CScrRunDocument : public CTextDocument
{
public:
    CScrRunDocument(CFileManager* pHub, CFileSpec const& path) : CTextDocument(1050, pHub, path, 4)
    {
        ConnectAndLoad();
        m_pData = std::make_unique<CScrCollectedData>(this);
    }
    ~CScrRunDocument() override { m_pData.reset(); }
    std::unique_ptr<CScrCollectedData> m_pData;
};

class CScrRunGen
{
public:
    explicit CScrRunGen(std::uint64_t ullSeed) : m_s(ullSeed) {}
    double Uniform()
    {
        m_s = m_s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(m_s >> 11) * 0x1p-53;
    }
    double Normal(double dSD)
    {
        double dTotal = 0;
        for (int i = 0; i < 12; ++i)
            dTotal += Uniform();
        return (dTotal - 6.0) * dSD;
    }

private:
    std::uint64_t m_s;
};

// 10,000 records 0.5 s apart from 3,600,000 ms: temperature, a rising pressure and a
// pressure that follows the temperature.
struct SScrRunSeries
{
    std::vector<std::uint32_t> m_vTimes;
    std::vector<double> m_vTemp, m_vPressure, m_vFollow;
};

inline SScrRunSeries const& ScrRunSeries()
{
    static SScrRunSeries const s = []
    {
        SScrRunSeries r;
        CScrRunGen g(12345);
        for (std::uint32_t i = 0; i < 10000; ++i)
        {
            std::uint32_t const ulMs = 3600000u + 500u * i;
            double const dNt = g.Normal(1.0);
            double const dT = static_cast<float>(25.0 + dNt);
            double const dNp = g.Normal(0.05);
            double const dP = static_cast<float>(
                19.5 + 0.002 * (static_cast<double>(ulMs - 3600000u) / 60000.0) + dNp);
            double const dNf = g.Normal(0.05);
            double const dF = static_cast<float>(19.5 + 0.5 * (dT - 25.0) + dNf);
            r.m_vTimes.push_back(ulMs);
            r.m_vTemp.push_back(dT);
            r.m_vPressure.push_back(dP);
            r.m_vFollow.push_back(dF);
        }
        return r;
    }();
    return s;
}

// Table t of the run gets the columns' records in full blocks and a last partial one,
// numbered from uiBlock; the next block's number.
inline std::uint16_t MergeScrRun(CScrCollectedData& data, std::uint16_t t,
                                 std::vector<std::uint32_t> const& vTimes,
                                 std::vector<std::vector<double>> const& vColumns,
                                 std::uint16_t uiBlock = 0)
{
    auto const uiValues = static_cast<std::uint16_t>(vColumns.size());
    std::vector<char> memory(CScrRecBlock::eBlockSize);
    CScrRecBlock block(false, memory.data());
    std::uint16_t const uiMax = [&]
    {
        block.SetData(0, t, uiValues);
        return block.GetMaxPoints();
    }();
    for (std::size_t i = 0; i < vTimes.size(); ++uiBlock)
    {
        block.SetData(uiBlock, t, uiValues);
        std::uint16_t n = 0;
        for (; n < uiMax && i < vTimes.size(); ++n, ++i)
        {
            CScrRecPoint point = block.GetPoint(n);
            point.SetTime(CTimeInterval(vTimes[i]));
            for (std::uint16_t c = 0; c < uiValues; ++c)
                point.Set(c, vColumns[c][i]);
        }
        block.SetNumPoints(n);
        data.MergeBlock(block);
    }
    return uiBlock;
}
