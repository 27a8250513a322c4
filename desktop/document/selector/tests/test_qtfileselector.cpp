// The file selector shown by the Qt driver on Qt's offscreen platform, over real documents
// with their attribute cache: a person sorts the list by clicking a column header twice,
// and double-clicks a row, which chooses it. The screenshot is written beside the tests.
#include "fileselector.h"

#include "appmainwnd.h"
#include "dialogfont.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "qttesting.h"
#include "selectortestenv.h"
#include "subsetfile.h"
#include "winlists.h"

#include "../../tests/containertest.h"

#include <QImage>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
class QtFileSelectorTest : public SelectorTest
{
protected:
    // Writes one real document into the data folder and then dates it. A failed ASSERT here
    // returns from this helper only, so the calling test still goes on.
    void MakeDocument(std::wstring const& sName, std::wstring const& sDescription,
                      std::int64_t tSeconds)
    {
        CFileSpec path(CStr(DataFolder() + sName));
        {
            // The inner block ends the file object before the time is set, so nothing its closing
            // writes can move the time afterwards.
            CSubsetFile file(nullptr, path, SSubsetKey{}, 2);
            ASSERT_TRUE(file.IsValid());
            file.SetAttribute(0, CStr(L"4175"));
            file.SetAttribute(4, CStr(sDescription));
            file.SetAttribute(3, CStr(L"1"));
            CBlobPart part(1401, "sample data");
            ASSERT_EQ(file.WriteSubset(&part), 1);
            file.Commit();
        }
        // The file clock may count from another epoch than 1970, so the Unix seconds are converted
        // first.
        std::filesystem::last_write_time(std::filesystem::path(path.GetNativePath()),
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                             std::chrono::seconds(tSeconds))));
    }
};

// Gives the first column's texts in the order the rows now stand. A window without list state
// gives an empty list, and a row without texts still gives an empty name, so names and rows keep
// matching by position.
std::vector<std::wstring> ListNames(CWnd const& list)
{
    std::vector<std::wstring> names;
    if (CListViewState const* pState = ListViewStateOf(list))
        for (SListViewRow const& row : pState->m_rows)
            names.push_back(row.m_texts.empty() ? std::wstring() : row.m_texts.front());
    return names;
}

TEST_F(QtFileSelectorTest, APersonSortsByDescriptionAndDoubleClicksARow)
{
    // By description the order is C (Activated), B (Quartz), A (Zeolite); by name it is A, B, C
    // and by time B, A, C.
    MakeDocument(L"B.SMP", L"Quartz powder", 1700000000);
    MakeDocument(L"A.SMP", L"Zeolite pellets", 1700003600);
    MakeDocument(L"C.SMP", L"Activated carbon", 1700007200);
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    // Made before the selector and released after the block below, so it outlives the selector and
    // the windows.
    auto pFiles = std::make_unique<CFileSubsystem>(CStr(L"4175"));
    std::vector<std::wstring> ascending, descending;
    {
        CWinModel model;
        CQtAttachment attachment(model);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 900, 600};
        CWnd* pMain = model.CreateWindow(main);
        SetAppMainWnd(pMain);
        CFileSelector selector(GetFileSelectParams(3), CStr(DataFolder() + L"*.SMP"), nullptr, 0,
                               CStr(), nullptr);
        // The list and its header are looked up at each use, because the steps below are handed
        // over before Run, when there may be no selector window yet.
        auto const list = [&]() -> CWnd* {
            return selector.GetWnd() ? selector.GetWnd()->GetDlgItem(CFileSelector::eListId)
                                     : nullptr;
        };
        auto const header = [&]() -> CWnd*
        {
            CWnd* pList = list();
            return pList ? model.FromHandle(
                               static_cast<TWndHandle>(pList->SendMessage(eLvmGetHeader)))
                         : nullptr;
        };
        // The description column's header, a little inside its left end.
        auto const descriptionHeading = [&]
        {
            SHdItem item;
            // Column 0's width is where column 1 begins: a width of 120 puts the click at x = 128.
            item.m_uMask = eHdiWidth;
            header()->SendMessage(eHdmGetItem, 0, reinterpret_cast<TLParam>(&item));
            return SPoint{item.m_cxy + 8, 5};
        };
        QtSystem().WhenWaiting(
            [&]
            { ASSERT_TRUE(QtSystem().WaitUntilExposed(selector.GetWnd()->GetHandle(), 5000)); });
        QtSystem().WhenWaiting([&] { ClickInWindow(header()->GetHandle(), descriptionHeading()); });
        QtSystem().WhenWaiting(
            [&]
            {
                // The result of the first click is read here, one step later, and before the
                // second click on the same heading reverses it.
                ascending = ListNames(*list());
                ClickInWindow(header()->GetHandle(), descriptionHeading());
            });
        QtSystem().WhenWaiting(
            [&]
            {
                descending = ListNames(*list());
                TWndHandle const h = selector.GetWnd()->GetHandle();
                // 420 x 212 dialog units in the dialog font as Qt draws it, under the caption.
                SRect const dialog = DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg", 8),
                                                         SRect{0, 0, 420, 212});
                EXPECT_EQ(QtDriver().Screenshot(h).size(),
                          QSize(dialog.Width(), 22 + dialog.Height()));
                EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/fileselector.png"));
                // The second row (the header above the rows), as a person double-clicks it.
                CWnd* pList = list();
                QWidget* pClient = QtDriver().ClientWidget(pList->GetHandle());
                ASSERT_NE(pClient, nullptr);
                // The mouse event goes to the top-level native window, so the point in the list
                // has to be mapped to it.
                QWidget* pTop = pClient->window();
                // Three pixels into row 1: with a header of 20 and rows of 16, y is 39, and that
                // row covers 36 to 51.
                int const iY = HeaderHeight(*pList) + ListItemHeight(*pList) + 3;
                QTest::mouseDClick(pTop->windowHandle(), Qt::LeftButton, {},
                                   pClient->mapTo(pTop, QPoint(30, iY)));
            });
        EXPECT_TRUE(selector.Run());
        // The main window came from the model, which ends with this block, so the application's
        // pointer to it is cleared first.
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        // Row 1 of the descending order A, B, C is B.
        EXPECT_EQ(selector.GetSelectedPaths(), (std::vector<CStr>{CStr(DataFolder() + L"B.SMP")}));
    }
    pFiles.reset();
    EXPECT_EQ(ascending, (std::vector<std::wstring>{L"C.SMP", L"B.SMP", L"A.SMP"}));
    EXPECT_EQ(descending, (std::vector<std::wstring>{L"A.SMP", L"B.SMP", L"C.SMP"}));
}
} // namespace
