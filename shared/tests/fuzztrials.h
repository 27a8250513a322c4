// The trials of a fuzz target that serves several decoders: the input's first byte chooses
// one (modulo the count), the trial gets the rest. Each trial's source registers it with a
// namespace-scope initialiser, so that a program holds the trials of the sources it links;
// a selector without a trial in the program is passed over. The fuzz target links them all,
// each folder's corpus replay test only its own.
#pragma once

#include "fuzzcorpus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TFuzzTrial = void (*)(std::string const& bytes);

template <class TTag, unsigned N> struct TFuzzTrials
{
    static constexpr unsigned eCount = N;

    static TFuzzTrial& Slot(unsigned uiSelector)
    {
        static TFuzzTrial s_apfnTrials[N] = {};
        return s_apfnTrials[uiSelector % N];
    }
    static bool Register(unsigned uiSelector, TFuzzTrial pfnTrial)
    {
        Slot(uiSelector) = pfnTrial;
        return true;
    }
    static int Run(std::uint8_t const* pData, std::size_t uiSize)
    {
        if (uiSize > 0)
            if (TFuzzTrial const pfnTrial = Slot(pData[0]))
                pfnTrial(std::string(reinterpret_cast<char const*>(pData) + 1, uiSize - 1));
        return 0;
    }
    // Runs the inputs of the corpus folders (fuzzcorpus.h) whose selector is one of these;
    // how many it ran.
    static std::size_t Replay(std::string const& sFolders, std::vector<unsigned> const& selectors)
    {
        std::size_t n = 0;
        for (std::string const& s : FuzzCorpusInputs(sFolders))
        {
            unsigned const uiSelector = s.empty() ? 0 : static_cast<unsigned char>(s[0]) % N;
            if (std::find(selectors.begin(), selectors.end(), uiSelector) == selectors.end())
                continue;
            Run(reinterpret_cast<std::uint8_t const*>(s.data()), s.size());
            ++n;
        }
        return n;
    }
};
