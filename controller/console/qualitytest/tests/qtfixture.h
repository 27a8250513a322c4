// Helpers of the quality-test tests: a module console whose keys, pauses and checks a test
// scripts, on the analyzer tests' simulated time (a pause of the code under test moves it
// on at once), over the analyzer tests' module with simple physics.
#pragma once

#include "analyzertestsupport.h"
#include "controllerconsole.h"
#include "keycode.h"
#include "scriptedconsole.h"
#include "sharedsetup.h"
#include "taskuishared.h"
#include "units.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace NQualityTestTest
{
using NAnalyzerTest::CSimulatedTime;

inline std::string K(int iKey)
{
    return std::string(1, static_cast<char>(iKey));
}
inline std::string const E = K(eKeyEnter);
inline std::string const C = K(eKeyChange);
inline std::string const D = K(eKeyDone);
inline std::string const X = K(eKeyEscape);

// Thrown when the code under test asks for a key after the script has run out: a page
// that cannot be left ends its test this way.
struct SScriptDone
{
};

using NConsoleTest::TScreen;

class CQTConsole : public CVirtualConsole
{
public:
    CQTConsole(int iRead, int iWrite, STaskUIScreenData* pScreen, CScrSystemArm& scripts)
        : CVirtualConsole(iRead, pScreen, scripts), m_iWrite(iWrite), m_pScreen(pScreen)
    {
        SetUnitString("1001", 10);
    }

    // ---- The script, run as the code under test asks for keys with none waiting.
    CQTConsole& Keys(std::string const& s)
    {
        m_Steps.push_back({s, 0, nullptr});
        return *this;
    }
    // No key for this long of the simulated time.
    CQTConsole& Wait(double dSeconds)
    {
        m_Steps.push_back({"", dSeconds, nullptr});
        return *this;
    }
    CQTConsole& Then(std::function<void()> fn)
    {
        m_Steps.push_back({"", 0, std::move(fn)});
        return *this;
    }
    // Lines 1 and 2, without their trailing blanks, at this point of the script.
    CQTConsole& Shows(std::string const& s1, std::string const& s2)
    {
        return Then(
            [this, s1, s2]
            {
                EXPECT_EQ(Line(1), s1);
                EXPECT_EQ(Line(2), s2);
            });
    }

    EKeyCode GetKey() override
    {
        for (;;)
        {
            Record();
            EKeyCode const eKey = CVirtualConsole::GetKey();
            if (eKey != eKeyNone)
                return eKey;
            if (m_Steps.empty())
                throw SScriptDone{};
            SStep& step = m_Steps.front();
            if (step.m_dWait > 0)
            {
                if (m_dWaitStart < 0)
                    m_dWaitStart = CSimulatedTime::Seconds();
                if (CSimulatedTime::Seconds() - m_dWaitStart < step.m_dWait - 1e-9)
                    return eKeyNone;
                m_dWaitStart = -1;
                m_Steps.pop_front();
                continue;
            }
            std::string const sKeys = step.m_sKeys;
            std::function<void()> const fn = step.m_fn;
            m_Steps.pop_front();
            if (fn)
                fn();
            if (!sKeys.empty())
            {
                ssize_t const n = ::write(m_iWrite, sKeys.data(), sKeys.size());
                EXPECT_EQ(n, static_cast<ssize_t>(sKeys.size()));
            }
        }
    }
    void Beep(int iCount) override { m_iBeeps += iCount; }
    // Line 2 is also kept as written, with the time, since a test may show a text without
    // asking for a key.
    void SetLine(int iLine, char const* pszText) override
    {
        CVirtualConsole::SetLine(iLine, pszText);
        if (iLine == 2)
            m_vEntryLog.emplace_back(Line(2), CSimulatedTime::Seconds());
    }

    std::string Line(int i) const
    {
        std::string s(m_pScreen->m_aachLines[i], 20);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    TScreen Screen() const { return NConsoleTest::ScreenOf(*m_pScreen); }
    void Record()
    {
        TScreen screen = Screen();
        if (m_aScreens.empty() || m_aScreens.back() != screen)
        {
            m_aScreens.push_back(screen);
            m_adScreenTimes.push_back(CSimulatedTime::Seconds());
        }
    }
    // Every line 2 shown, in order, each once in a row.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> vs;
        for (TScreen const& s : m_aScreens)
        {
            std::string sLine = s[3];
            sLine.erase(sLine.find_last_not_of(' ') + 1);
            if (vs.empty() || vs.back() != sLine)
                vs.push_back(sLine);
        }
        return vs;
    }

    int m_iBeeps = 0;
    std::vector<TScreen> m_aScreens;
    std::vector<double> m_adScreenTimes;
    std::vector<std::pair<std::string, double>> m_vEntryLog;

private:
    struct SStep
    {
        std::string m_sKeys;
        double m_dWait;
        std::function<void()> m_fn;
    };
    int m_iWrite;
    STaskUIScreenData* m_pScreen;
    std::deque<SStep> m_Steps;
    double m_dWaitStart = -1;
};

// A module whose readings count up, one step a reading, so that two readings tell apart.
class CCountingModule : public NAnalyzerTest::CFakeModule
{
public:
    float GetTemperature() const override { return 20.0f + static_cast<float>(m_iTemperatures++); }
    float GetPressure(bool) const override
    {
        return 1.0f + 0.5f * static_cast<float>(m_iPressures++);
    }
    mutable int m_iTemperatures = 0;
    mutable int m_iPressures = 0;
};

// The module, its analyzer and a console of the test's own, in the language of the test.
class QualityTestFixture : public ::testing::Test
{
protected:
    QualityTestFixture()
        : m_pRecords(std::make_unique<SSharedAnalysisInfo[]>(3)),
          m_Analyzer(&m_Module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log)
    {
        m_pSavedShared = SUnitSelections::Instance()->m_pSharedSetup;
        m_pShared->SetDefaults();
        SUnitSelections::Instance()->m_pSharedSetup = m_pShared.get();
        m_Setup.Options().Bind(m_pShared.get());
        m_Setup.Options().m_CalibrationData.ResetNominalVolumes(10, true);
        int aiPipe[2];
        EXPECT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        m_pVirtual = std::make_unique<CQTConsole>(m_iRead, m_iWrite, &m_pTask->m_sScreenData,
                                                  m_pTask->m_ScrSystem);
        m_pConsole = std::make_unique<CControllerConsole>(m_pVirtual.get());
    }
    ~QualityTestFixture() override
    {
        m_pConsole.reset();
        m_pVirtual.reset();
        ::close(m_iWrite);
        ::close(m_iRead);
        SUnitSelections::Instance()->m_pSharedSetup = m_pSavedShared;
    }

    void German() { m_pShared->m_eLanguage = NNamedValues::EValue(901); }
    CQTConsole& Script() { return *m_pVirtual; }
    // Runs the code until it returns; a script that runs out first fails the test.
    template <class TFn> auto Run(TFn fn)
    {
        try
        {
            return fn();
        }
        catch (SScriptDone const&)
        {
            ADD_FAILURE() << "the script ran out of keys";
            return decltype(fn())();
        }
    }
    // Runs the code until the script runs out (a page that cannot be left).
    template <class TFn> void RunOut(TFn fn)
    {
        try
        {
            fn();
            ADD_FAILURE() << "returned before the script ran out";
        }
        catch (SScriptDone const&)
        {
        }
    }

    CSetupScope m_Setup;
    std::unique_ptr<SSharedSetup> m_pShared = std::make_unique<SSharedSetup>();
    SSharedSetup* m_pSavedShared = nullptr;
    CSimulatedTime m_Time;
    CCountingModule m_Module;
    NAnalyzerTest::CRecordingLog m_Log;
    std::unique_ptr<SSharedAnalysisInfo[]> m_pRecords;
    CAnalyzer m_Analyzer;
    std::unique_ptr<STaskUIShared> m_pTask = std::make_unique<STaskUIShared>();
    int m_iRead = -1;
    int m_iWrite = -1;
    std::unique_ptr<CQTConsole> m_pVirtual;
    std::unique_ptr<CControllerConsole> m_pConsole;
};
} // namespace NQualityTestTest
