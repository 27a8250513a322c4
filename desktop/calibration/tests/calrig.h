// What the calibration tests put around a unit: settings and the unit's folder in a
// temporary folder, the document hub, a logger that records every message with its kind
// and answers questions from a list, and the unit's configuration and log.
#pragma once

#include "analcond4170.h"
#include "caldata.h"
#include "calibanalysiscond4170.h"
#include "calibwindows.h"
#include "coordsubset.h"
#include "defaults.h"
#include "instlog.h"
#include "logger.h"
#include "msgbox.h"
#include "tempdir.h"
#include "wizzardview.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace NCalTest
{
struct SMessage
{
    int m_iKind;
    std::wstring m_sText;
};

class CRecordingUI : public CLogUIInterface
{
public:
    CRecordingUI(std::vector<SMessage>& messages, std::deque<int>& answers, CFileSpec log)
        : m_Messages(messages), m_Answers(answers), m_Log(std::move(log))
    {
    }
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 409600; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }
    int Show(CStr const& sText, int iKind, CWnd*, bool) override
    {
        if (iKind != eMsgLog)
            m_Messages.push_back({iKind, sText.Text()});
        if (iKind < eMsgAskYesNo)
            return eAnswerOkYes;
        if (m_Answers.empty())
            return eAnswerCancel;
        int const i = m_Answers.front();
        m_Answers.pop_front();
        return i;
    }

private:
    std::vector<SMessage>& m_Messages;
    std::deque<int>& m_Answers;
    CFileSpec m_Log;
};

// The calibration entries of the unit's log.
struct SCalEntries : NInstLog::CObserver
{
    void OnEntry(NInstLog::SEntry const& entry, bool) override
    {
        if (entry.GetCategory() == eLogCalibration)
            ++m_iCount;
    }
    int m_iCount = 0;
};

class CCalRig : public testing::Test
{
protected:
    CCalRig() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        std::filesystem::create_directories(m_Dir.Path() / "data" / "Hardware");
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data\\"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CRecordingUI>(m_Messages, m_Answers, log); });
        CMsgBox::OpenLog();
        m_Manager.AddApplicationName(CCalData::eType, CStr(L"4175"));
        SetDocumentFileManager(&m_Manager);
        m_pConfig = MakeConfig(1, L"A100", 10);
        m_pLog = CreateInstLog(m_pConfig);
        m_pLog->AddObserver(&m_Entries);
    }
    ~CCalRig() override
    {
        m_pLog->RemoveObserver(&m_Entries);
        SetDocumentFileManager(nullptr);
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CLogger::SetInstance(m_pOldLogger);
    }

    static std::shared_ptr<CInstConfig4170> MakeConfig(std::uint16_t nUnit, wchar_t const* psz,
                                                       std::uint16_t nVolume)
    {
        auto p = std::make_shared<CInstConfig4170>(nUnit);
        p->SetSerialAndReload(CStr(psz), CStr(), CStr(L"Unit %d"));
        p->SetNominalCellVolume(nVolume);
        return p;
    }

    // Messages of a kind whose text starts as the text of the id does (up to its first %).
    int Count(int iKind, unsigned int uiTextId) const
    {
        std::wstring sText = CStr(uiTextId).Text();
        sText = sText.substr(0, sText.find(L'%'));
        int n = 0;
        for (SMessage const& m : m_Messages)
            n += m.m_iKind == iKind && m.m_sText.rfind(sText, 0) == 0;
        return n;
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    std::vector<SMessage> m_Messages;
    std::deque<int> m_Answers;
    CFileManager m_Manager;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstLog> m_pLog;
    SCalEntries m_Entries;
};

// Short runs: one purge, three cycles.
inline void SetShortRuns(CCalibAnalysisCond4170& conditions)
{
    NKyn::CAnalysisCond4170 part(nullptr);
    part.GetData().m_NumPurges = UKynNumPurges(1);
    part.GetData().m_NumCycles = UKynNumCycles(3);
    conditions.ImportFromAnalysisConditions(part);
}

// The page of the window's current step, when it is a TView.
template <class TView> TView* Page(CCalibWindowBase& window)
{
    CInstrumentSystemFrame* pFrame = window.GetFrame();
    auto* pView = pFrame ? dynamic_cast<CWizzardView*>(pFrame->GetCurrentView()) : nullptr;
    return pView ? dynamic_cast<TView*>(pView->GetContent()) : nullptr;
}

// A record with every time stamp set to lTime and values that tell the inserts apart.
inline CComOperTypes::SCalibration Stamped(std::int32_t lTime)
{
    using S = CComOperTypes::SCalibration;
    S c;
    c.Set(S::cfPressureOffset, 635900.0f);
    c.Set(S::clPressureOffsetTime, lTime);
    c.Set(S::cfPressureScale, 2.5e-6f);
    c.Set(S::clPressureScaleTime, lTime);
    c.Set(S::cfTemperatureOffset, 1427000.0f);
    c.Set(S::clTemperatureOffsetTime, lTime);
    for (std::size_t ui = 0; ui < 3; ++ui)
    {
        c.Set(S::cfCellVolume, 10.0f + static_cast<float>(ui), S::CupBase(ui));
        c.Set(S::clCellVolumeTime, lTime, S::CupBase(ui));
        c.Set(S::cfExpansionVolume, 8.0f + static_cast<float>(ui), S::CupBase(ui));
        c.Set(S::clExpansionVolumeTime, lTime, S::CupBase(ui));
        c.Set(CCalData::cfReferenceVolume, 1.0f, S::CupBase(ui));
    }
    return c;
}
} // namespace NCalTest
