// The main frame and the document frames it lists: closing all of them asks each one once,
// newest first, whatever the earlier ones answered; the active document frame is found
// through its sub-frames and by type; a frame registers while it stands.
#include "appmainwnd.h"
#include "container.h"
#include "dialogfont.h"
#include "logger.h"
#include "mainframebase.h"

#include "../../../document/tests/textdocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Notes each question and answers as told.
class CAskedFrame : public CContainer
{
public:
    CAskedFrame(CCoordSubset* pPart, std::vector<CAskedFrame*>& asked)
        : CContainer(pPart, true), m_asked(asked)
    {
    }
    std::int16_t QuerySave() override
    {
        m_asked.push_back(this);
        return m_iAnswer;
    }

    std::vector<CAskedFrame*>& m_asked;
    std::int16_t m_iAnswer = 1;
};

class MainFrameDocs : public testing::Test
{
protected:
    MainFrameDocs() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        m_pMain = std::make_unique<CMainFrameBase>(220, nullptr);
        EXPECT_TRUE(m_pMain->Create(m_model, SRect{0, 0, 900, 600}));
        SetAppMainWnd(m_pMain->GetSafeWnd());
    }
    ~MainFrameDocs() override
    {
        if (CWnd* pClient = m_pMain->GetMdiClient())
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        m_pMain.reset();
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
    }

    CAskedFrame* NewFrame(std::uint16_t uwType)
    {
        auto* pFrame = new CAskedFrame(new CEmptyPageDocument(uwType, &m_hub), m_asked);
        EXPECT_TRUE(pFrame->Create());
        return pFrame;
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CFileManager m_hub;
    std::unique_ptr<CMainFrameBase> m_pMain;
    std::vector<CAskedFrame*> m_asked;
};

TEST_F(MainFrameDocs, AFrameIsListedWhileItStands)
{
    CAskedFrame* pFrame = NewFrame(1401);
    EXPECT_EQ(m_pMain->GetDocumentFrames(), std::vector<CContainer*>{pFrame});
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    EXPECT_TRUE(m_pMain->GetDocumentFrames().empty());
}

TEST_F(MainFrameDocs, ClosingAllAsksEveryFrameOnceNewestFirst)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fForced;
        std::int16_t m_aiAnswers[3]; // oldest first
        bool m_fResult;
    };
    SCase const cases[] = {
        {"all agree", false, {1, 1, 1}, true},
        {"the newest refuses", false, {1, 1, 0}, false},
        {"the oldest refuses, forced", true, {0, 1, 1}, false},
        {"two refuse, forced", true, {0, 1, 0}, false},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::vector<CAskedFrame*> frames;
        for (int i = 0; i < 3; ++i)
        {
            frames.push_back(NewFrame(1401));
            frames.back()->m_iAnswer = c.m_aiAnswers[i];
        }
        m_asked.clear();
        EXPECT_EQ(m_pMain->CloseAllDocuments(c.m_fForced), c.m_fResult);
        EXPECT_EQ(m_asked, (std::vector<CAskedFrame*>{frames[2], frames[1], frames[0]}));
        // The agreeing frames close when their posted close arrives, and are asked then.
        m_model.RunUntil([] { return false; });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::count(m_pMain->GetDocumentFrames().begin(),
                                 m_pMain->GetDocumentFrames().end(),
                                 frames[static_cast<std::size_t>(i)]),
                      c.m_aiAnswers[i] ? 0 : 1)
                << i;
        for (CContainer* p : std::vector<CContainer*>(m_pMain->GetDocumentFrames()))
            m_model.DestroyWindow(p->GetWnd()->GetHandle());
    }
}

TEST_F(MainFrameDocs, TheActiveDocumentFrameIsFoundByTypeAndThroughItsSubFrames)
{
    CAskedFrame* pSample = NewFrame(1401);
    CAskedFrame* pOther = NewFrame(300);
    CWnd* pMain = m_pMain->GetSafeWnd();
    m_model.MdiActivate(pOther->GetWnd()->GetHandle());
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(0, false), pOther);
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(300, false), pOther);
    // A frame of the requested type is open, but the active one is of another.
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(1401, false), nullptr);

    m_model.MdiActivate(pSample->GetWnd()->GetHandle());
    int const iSub = pSample->AddSubFrame(0, nullptr);
    ASSERT_GE(iSub, 0);
    CContainer* pSub = pSample->GetSubFrame(iSub);
    m_model.MdiActivate(pSub->GetWnd()->GetHandle());
    ASSERT_EQ(m_model.GetMdiActive(pMain->GetHandle()), pSub->GetWnd()->GetHandle());
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(1401, false), pSample);
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(0, true), pSub);
    // The sub-frame has no part of its own, so no type of its own.
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(1401, true), nullptr);
    EXPECT_EQ(m_pMain->FindOpenDocument(CFileSpec(CStr(L"/nowhere/x.smp"))), nullptr);
}

TEST_F(MainFrameDocs, WithoutFramesNothingIsActiveAndClosingAllAgrees)
{
    EXPECT_EQ(m_pMain->GetActiveDocumentFrame(0, false), nullptr);
    EXPECT_TRUE(m_pMain->CloseAllDocuments(false));
    EXPECT_TRUE(m_pMain->CloseAllDocuments(true));
}
} // namespace
