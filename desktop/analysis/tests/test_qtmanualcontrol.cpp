// The unit's schematic shown by the Qt driver on the offscreen platform as a person sees it:
// layout A of a small standard unit and layout C of a reverse-plumbed 2000 cm3 unit, each
// with its fill valve open; the screenshots are written beside the tests.
#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "instconfig4170.h"
#include "mainframe.h"
#include "manualcontrolview4170.h"
#include "qttesting.h"
#include "resources.h"
#include "units.h"
#include "viewframe.h"

#include "../../document/tests/tempdir.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
class CQtSchematicFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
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
    CTempDir dir;
    CDefaults::Instance().SetDataFolder(CStr(dir.Folder() + L"data"));
    CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(dir.Folder() + L"4175.INI")));
    std::ofstream(dir.Path() / "4175.INI") << "[Unit 1]\nSerial=S100\n";
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    UnitDefaultsSetup();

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
        CWinModel model;
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        model.SetResourceSource(source);
        CQtAttachment attachment(model);
        CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 520, 300});
        SetAppMainWnd(pMain);
        auto* pFrame = new CQtSchematicFrame;
        ASSERT_TRUE(pFrame->CreateFrame(SRect{0, 0, 500, 260}));
        pFrame->GetWnd()->ShowWindow(true);

        auto pConfig = std::make_shared<CInstConfig4170>(1, 0);
        pConfig->SetNominalCellVolume(c.m_nVolume);
        pConfig->SetOptionBit1(c.m_fReversed);
        pConfig->SetUnitState(1);
        CInstrument::SManualRecord manual;
        manual.Set(CInstrument::SManualRecord::cfPressure, 12.25f);
        manual.Set(CInstrument::SManualRecord::cfTemperature, 23.5f);
        manual.SetValveOpen(0, true);
        auto const pUnit =
            std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, pConfig, nullptr,
                                          manual, CInstrument::SOperRecord());
        auto* pView = new CManualControlView4170(pFrame, SRect{0, 0, 480, 232}, pConfig, pUnit);
        pFrame->AddView(pView);
        ASSERT_EQ(pView->GetLayout(), c.m_eLayout);

        TWndHandle const hView = pView->GetWnd()->GetHandle();
        ASSERT_TRUE(QtSystem().WaitUntilExposed(hView, 5000));
        QImage const shot = QtDriver().Screenshot(hView);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(
            QtSystem().SaveScreenshot(pMain->GetHandle(), sDir + "/" + c.m_pszName + ".png"));
        // The open fill valve is green, the closed ones light yellow.
        auto const valveRect = [&](int iValve)
        {
            CMCControl const* p = pView->GetValveControl(iValve);
            SPoint const pt = p->GetPosition();
            return SRect{pt.m_x, pt.m_y, pt.m_x + p->GetSize().m_cx, pt.m_y + p->GetSize().m_cy};
        };
        EXPECT_GT(CountIn(shot, valveRect(0), 0x00C000), 100);
        // Every piece of ink is black: none is left in the colour's inverse.
        EXPECT_EQ(CountIn(shot, valveRect(0), 0xFF3FFF), 0);
        EXPECT_EQ(CountIn(shot, valveRect(1), 0x7F0000), 0);
        EXPECT_GT(CountIn(shot, valveRect(1), 0x80FFFF), 20);
        EXPECT_EQ(CountIn(shot, valveRect(1), 0x00C000), 0);
        if (c.m_eLayout == EManualLayout::eC)
        {
            EXPECT_GT(CountIn(shot, valveRect(3), 0x80FFFF), 10);
        }
        model.DestroyWindow(pFrame->GetWnd()->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    CDefaults::Instance().SetDataFolder(CStr());
    CDefaults::Instance().SetApplicationIniFile(CFileSpec());
}
} // namespace
