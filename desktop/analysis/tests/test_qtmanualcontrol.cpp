// The unit's schematic shown by the Qt driver on the offscreen platform as a person sees it:
// layout A of a small standard unit and layout C of a reverse-plumbed 2000 cm3 unit, each
// with its fill valve open (the screenshots are written beside the tests); a valve's context
// menu as a Qt menu, and the pointing cursor over a valve.
#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "instconfig4170.h"
#include "mainframe.h"
#include "manualcontrolview4170.h"
#include "qttesting.h"
#include "schematictesting.h"
#include "units.h"
#include "viewframe.h"

#include "../../document/tests/tempdir.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
class CQtSchematicFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

// A main window with a shown frame for the schematic, on the Qt driver, in a folder of its
// own.
class CQtSchematicScene
{
public:
    CQtSchematicScene() : m_attachment(m_model)
    {
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 1]\nSerial=S100\n";
        UnitDefaultsSetup();
        NSchematicTest::UseProgramResources(m_model);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 520, 300});
        SetAppMainWnd(m_pMain);
        m_pFrame = new CQtSchematicFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 500, 260});
        m_pFrame->GetWnd()->ShowWindow(true);
    }
    ~CQtSchematicScene()
    {
        m_model.ClearMessageHooks();
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }
    CQtSchematicScene(CQtSchematicScene const&) = delete;
    CQtSchematicScene& operator=(CQtSchematicScene const&) = delete;

    // The schematic of a unit with manual control on that reported the record; shown.
    CManualControlView4170* Show(std::shared_ptr<CInstConfig4170> const& pConfig,
                                 CInstrument::SManualRecord const& manual)
    {
        pConfig->SetUnitState(1);
        m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, pConfig,
                                                nullptr, manual, CInstrument::SOperRecord());
        auto* pView = new CManualControlView4170(m_pFrame, SRect{0, 0, 480, 232}, pConfig, m_pUnit);
        m_pFrame->AddView(pView);
        EXPECT_TRUE(QtSystem().WaitUntilExposed(pView->GetWnd()->GetHandle(), 5000));
        return pView;
    }

    CTempDir m_Dir;
    CWinModel m_model;
    CQtAttachment m_attachment;
    CWnd* m_pMain = nullptr;
    CQtSchematicFrame* m_pFrame = nullptr;
    std::shared_ptr<CInstrument> m_pUnit;
};

QRgb Rgb(TColorRef cr)
{
    return qRgb(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

// Pixels of the colour inside the rectangle of the picture.
int CountIn(QImage const& image, SRect const& rect, TColorRef cr)
{
    int n = 0;
    for (int y = rect.m_top; y < rect.m_bottom; ++y)
        for (int x = rect.m_left; x < rect.m_right; ++x)
            n += image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (Rgb(cr) & 0xFFFFFF);
    return n;
}

TEST(QtManualControl, APersonSeesLayoutsAAndC)
{
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    struct
    {
        char const* m_pszName;
        std::uint16_t m_nVolume;
        bool m_fReversed;
        EManualLayout m_eLayout;
    } const aCases[] = {{"manualcontrol_a", 100, false, EManualLayout::eA},
                        {"manualcontrol_c", 2000, true, EManualLayout::eC}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CQtSchematicScene scene;
        auto pConfig = std::make_shared<CInstConfig4170>(1, 0);
        pConfig->SetNominalCellVolume(c.m_nVolume);
        pConfig->SetOptionBit1(c.m_fReversed);
        CInstrument::SManualRecord manual;
        manual.Set(CInstrument::SManualRecord::cfPressure, 12.25f);
        manual.Set(CInstrument::SManualRecord::cfTemperature, 23.5f);
        manual.SetValveOpen(0, true);
        CManualControlView4170* pView = scene.Show(pConfig, manual);
        ASSERT_EQ(pView->GetLayout(), c.m_eLayout);

        QImage const shot = QtDriver().Screenshot(pView->GetWnd()->GetHandle());
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(sDir + "/" + c.m_pszName + ".png")));
        // The open fill valve is green, the closed ones light yellow.
        auto const valveRect = [&](int iValve)
        {
            CMCControl const* p = pView->GetValveControl(iValve);
            SPoint const pt = p->GetPosition();
            return SRect{pt.m_x, pt.m_y, pt.m_x + p->GetSize().m_cx, pt.m_y + p->GetSize().m_cy};
        };
        EXPECT_GT(CountIn(shot, valveRect(0), 0x00C000), 100);
        EXPECT_GT(CountIn(shot, valveRect(1), 0x80FFFF), 20);
        EXPECT_EQ(CountIn(shot, valveRect(1), 0x00C000), 0);
        // Every piece of ink is black: none is left in the colour's inverse.
        EXPECT_EQ(CountIn(shot, valveRect(0), 0xFF3FFF), 0);
        EXPECT_EQ(CountIn(shot, valveRect(1), 0x7F0000), 0);
        if (c.m_eLayout == EManualLayout::eC)
        {
            EXPECT_GT(CountIn(shot, valveRect(3), 0x80FFFF), 10);
        }
    }
}

TEST(QtManualControl, AValvesMenuIsAQtMenuAndTheCursorPointsAtValves)
{
    CQtSchematicScene scene;
    CInstrument::SManualRecord manual;
    manual.SetValveOpen(0, true);
    CManualControlView4170* pView = scene.Show(std::make_shared<CInstConfig4170>(1, 0), manual);
    TWndHandle const hView = pView->GetWnd()->GetHandle();
    QtDriver().Screenshot(hView); // painted once: the pieces have their sizes
    SPoint const ptFill = NSchematicTest::Inside(*pView->GetValveControl(0));

    pView->OnMouseMove(0, ptFill);
    QWidget* pClient = QtDriver().ClientWidget(hView);
    ASSERT_TRUE(pClient);
    EXPECT_EQ(pClient->cursor().shape(), Qt::PointingHandCursor);
    pView->OnMouseMove(0, SPoint{2, 2});
    EXPECT_EQ(pClient->cursor().shape(), Qt::ArrowCursor);

    // The open valve's menu: open disabled, close enabled and chosen with the keyboard.
    std::map<unsigned int, bool> enabled;
    std::vector<unsigned int> commands;
    scene.m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmCommand && r.m_msg.m_hWnd == hView)
                commands.push_back(static_cast<unsigned int>(r.m_msg.m_wParam));
        });
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout,
                     [&]
                     {
                         auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         if (!pMenu)
                             return;
                         chooser.stop();
                         QAction* pClose = nullptr;
                         for (QAction* p : pMenu->actions())
                         {
                             enabled[p->data().toUInt()] = p->isEnabled();
                             if (p->data().toUInt() == eIdValveClose)
                                 pClose = p;
                         }
                         if (!pClose)
                         {
                             pMenu->close();
                             return;
                         }
                         pMenu->setActiveAction(pClose);
                         QTest::keyClick(pMenu, Qt::Key_Return);
                     });
    chooser.start(10);
    pView->OnRButtonUp(0, ptFill);
    EXPECT_EQ(enabled,
              (std::map<unsigned int, bool>{{eIdValveOpen, false}, {eIdValveClose, true}}));
    EXPECT_EQ(commands, (std::vector<unsigned int>{eIdValveClose}));
}
} // namespace
