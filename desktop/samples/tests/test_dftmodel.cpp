// DFT model files, the stored model selection, the model list filled from a folder, and
// the model choice of the editor over fields not yet on a form.
#include "baseview.h"
#include "comboboxfield.h"
#include "dftmodel.h"
#include "dftmodelspecedit.h"
#include "inifile.h"
#include "materialdata_ref.inc"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Writes exactly uiSize bytes in binary mode, so zero bytes and line ends reach the disk
// unchanged. The stream is a temporary that closes at the end of its statement, so the file is
// complete when the path is returned. pszName may name a subfolder, as in "DFT/k.dft", but that
// folder must exist already.
std::filesystem::path WriteFile(CTempDir const& dir, char const* pszName, char const* p,
                                unsigned uiSize)
{
    std::filesystem::path const path = std::filesystem::path(dir.Folder()) / pszName;
    std::ofstream(path, std::ios::binary).write(p, uiSize);
    return path;
}

class CHostView : public CVXBaseView
{
public:
    CWnd* GetWnd() override { return nullptr; }
};

class CNotify : public CModelSpecChangeNotify
{
public:
    void OnModelSpecChanged(int) override { ++m_iCalls; }
    int m_iCalls = 0;
};

// The info text is derived from the identifier ("CO2 slit" gives "CO2 slit info"), so a test can
// tell which entry was copied into a selection.
CDFTModelSpec Entry(std::uint32_t uGeometry, double dTemperature, wchar_t const* pszGas,
                    wchar_t const* pszIdentifier, std::int32_t nKind = 0)
{
    CDFTModelSpec spec;
    spec.Set(0, 0, uGeometry, dTemperature, CStr(pszGas), CStr(pszIdentifier));
    spec.m_sInfo = CStr(pszIdentifier) + CStr(L" info");
    spec.m_nKind = nKind;
    return spec;
}

std::vector<std::wstring> Items(CVXComboBoxField& box)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < box.GetCount(); ++i)
        items.push_back(box.GetItemText(i).Text());
    return items;
}

class DFTModels : public ::testing::Test
{
protected:
    // The model list is one instance shared by the whole process, so it is emptied after each
    // test; otherwise the entries of one test would show up in the next.
    ~DFTModels() override { CDFTModelList::Instance().RemoveAll(); }
    CTempDir m_Dir;
};
} // namespace

TEST_F(DFTModels, ModelFilesLoadOnlyWhenTheirSizesAgree)
{
    CDFTModel const good(WriteFile(m_Dir, "a.dft", s_abModel32, s_abModel32Size));
    EXPECT_TRUE(good.IsValid());
    EXPECT_TRUE(good.m_Selection.m_bValid);
    EXPECT_EQ(good.m_Selection.m_sIdentifier, CStr(L"N2 slit kernel"));
    EXPECT_EQ(good.m_dRhoMin, 0.0125);
    EXPECT_EQ(good.m_Kernel[2][1], 0.6);
    EXPECT_EQ(good.m_adWork.Size(), 3u);
    EXPECT_EQ(good.m_adWork[2], 0.0);
    EXPECT_FALSE(good.IsReserved());

    CDFTModel const transposed(WriteFile(m_Dir, "b.dft", s_abModel23, s_abModel23Size));
    EXPECT_FALSE(transposed.IsValid());

    CDFTModel const old(WriteFile(m_Dir, "c.dft", s_abModelV1, s_abModelV1Size));
    EXPECT_TRUE(old.IsValid());
    EXPECT_EQ(old.m_Selection.m_sGas, CStr(L"Ar"));
    EXPECT_EQ(old.m_Selection.m_sInfo, CStr(L"Old notes"));
    EXPECT_EQ(old.GetFamily(), 1u);
    EXPECT_EQ(old.GetGeometry(7), 1u);

    // A single missing byte at the end is enough for the file to be refused.
    CDFTModel const cut(WriteFile(m_Dir, "d.dft", s_abModel32, s_abModel32Size - 1));
    EXPECT_FALSE(cut.IsValid());
    // A path without a file gives an invalid model with empty vectors, not an exception.
    CDFTModel const missing(std::filesystem::path(m_Dir.Folder()) / "none.dft");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.m_adPressures.Size(), 0u);
}

TEST_F(DFTModels, StoredSelection)
{
    // These three fields are no part of the stored form. They are set beforehand to show that Read
    // leaves them as they were.
    CDFTModelSpec spec;
    spec.m_nKind = 2;
    spec.m_sModelFile = CStr(L"kept.dft");
    spec.m_bValid = true;
    std::istringstream is(std::string(s_abModelSpec, s_abModelSpecSize));
    ASSERT_NE(spec.Read(is), 0);
    EXPECT_EQ(spec.m_eModelType, CDFTModelSpecBase::eModelOther);
    EXPECT_EQ(spec.m_dBathTemperature, 273.15);
    EXPECT_EQ(spec.m_sInfo, CStr(L"info"));
    EXPECT_EQ(spec.m_nKind, 2);
    EXPECT_EQ(spec.m_sModelFile, CStr(L"kept.dft"));
    EXPECT_TRUE(spec.m_bValid);
    // Writing what was just read must give the same bytes, and GetSize must agree with the number
    // written.
    std::ostringstream os;
    ASSERT_NE(spec.Write(os), 0);
    EXPECT_EQ(os.str(), std::string(s_abModelSpec, s_abModelSpecSize));
    EXPECT_EQ(spec.GetSize(), s_abModelSpecSize);

    // The first byte is the version. Versions 0 and 3 are refused, and a refused read clears the
    // stored fields such as m_sInfo but still keeps m_sModelFile.
    for (char cVersion : {'\x00', '\x03'})
    {
        std::string bytes(s_abModelSpec, s_abModelSpecSize);
        bytes[0] = cVersion;
        std::istringstream refused(bytes);
        EXPECT_EQ(spec.Read(refused), 0);
        EXPECT_TRUE(spec.m_sInfo.IsEmpty());
        EXPECT_EQ(spec.m_sModelFile, CStr(L"kept.dft"));
    }
}

TEST_F(DFTModels, SelectionComparisons)
{
    // The two entries differ in temperature and in the case of gas and identifier, yet count as
    // the same model.
    CDFTModelSpec const a = Entry(0, 77.0, L"N2", L"Kernel");
    CDFTModelSpec b = Entry(0, 80.0, L"n2", L"KERNEL");
    EXPECT_TRUE(a.IsSameModel(b));
    EXPECT_TRUE(a.IsGas(CStr(L"n2")));
    // The temperature window is open at 2 K on both sides: 78.999 is 1.999 away and passes, while
    // 79.0 and 75.0 are exactly 2 away and fail.
    EXPECT_TRUE(a.IsNearTemperature(78.999));
    EXPECT_FALSE(a.IsNearTemperature(79.0));
    EXPECT_FALSE(a.IsNearTemperature(75.0));
    b.m_eFamily = CDFTModelSpecBase::eFamily1;
    EXPECT_FALSE(a.IsSameKind(b));
}

TEST_F(DFTModels, ListFilledFromAFolder)
{
    WriteFile(m_Dir, "b.dft", s_abModel32, s_abModel32Size);
    WriteFile(m_Dir, "a.dft", s_abModelV1, s_abModelV1Size);
    WriteFile(m_Dir, "c.dft", s_abModel23, s_abModel23Size);
    WriteFile(m_Dir, "notes.txt", "hello", 5);
    CDFTModelList& list = CDFTModelList::Instance();
    // Of the four files two are listed: c.dft has sizes that disagree and notes.txt is no model.
    // a.dft comes first although it was written after b.dft.
    ASSERT_EQ(list.FillFromFolder(m_Dir.Folder()), 2);
    EXPECT_EQ(list.GetAt(0).m_sGas, CStr(L"Ar"));
    EXPECT_EQ(list.GetAt(1).m_sIdentifier, CStr(L"N2 slit kernel"));
    EXPECT_TRUE(list.GetAt(1).m_bValid);
    EXPECT_EQ(list.GetAt(1).m_nKind, 0);
    EXPECT_NE(list.GetAt(1).m_sModelFile.Text().find(L"b.dft"), std::wstring::npos);
    EXPECT_EQ(list.Find(list.GetAt(1)), 1);
    // A folder that does not exist counts as one without models.
    EXPECT_EQ(list.FillFromFolder(std::filesystem::path(m_Dir.Folder()) / "missing"), 0);

    // The folder named in the settings, relative to the data folder, and its default.
    std::filesystem::create_directory(std::filesystem::path(m_Dir.Folder()) / "DFT");
    WriteFile(m_Dir, "DFT/k.dft", s_abModel32, s_abModel32Size);
    CFileSpec const iniFile(CStr(m_Dir.Folder() + L"app.ini"));
    CIniFile const ini(iniFile);
    // No folder is set yet, so the DFT subfolder is used and only k.dft is found. The entries of
    // the earlier fill are replaced, not added to.
    EXPECT_EQ(LoadDFTModelList(ini, CStr(m_Dir.Folder())), 1);
    // "." names the data folder itself, which holds the valid a.dft and b.dft. The count of 2 also
    // shows that the fill does not descend into DFT, where k.dft would make it 3.
    ASSERT_TRUE(ini.WriteString(CIniFile::ePrivate, CStr(L"DFTModelFolder"), CStr(L".")));
    EXPECT_EQ(LoadDFTModelList(ini, CStr(m_Dir.Folder())), 2);
}

TEST_F(DFTModels, EditorFiltersAndChooses)
{
    CDFTModelList& list = CDFTModelList::Instance();
    list.Add(Entry(0, 77.35, L"N2", L"N2 slit"));
    list.Add(Entry(1, 77.35, L"N2", L"N2 other"));
    list.Add(Entry(0, 87.3, L"Ar", L"Ar slit", 2));
    list.Add(Entry(0, 273.0, L"CO2", L"CO2 slit"));
    CHostView view;
    CNotify notify;
    // Only the identifier is given. The editor finds the entry by it and selects index 1; "N2
    // other" is absent from the box because its geometry is 1, not 0.
    CDFTModelSpec spec = Entry(0, 0.0, L"", L"Ar slit");
    CDFTModelSpecEdit* pEdit = spec.CreateEditor(&view, 10, 11, 12, 13, &notify, true, false);
    ASSERT_EQ(spec.m_pEditor, pEdit);
    CVXComboBoxField& models = *pEdit->GetModelBox();
    EXPECT_EQ(Items(models), (std::vector<std::wstring>{L"N2 slit", L"Ar slit", L"CO2 slit"}));
    EXPECT_TRUE(models.IsSelected(1));

    // 77.35 lies 0.65 from 78, inside the temperature window, and the gas is compared without
    // regard to case.
    pEdit->SetFilter(1, 78.0, CStr(L"n2"));
    EXPECT_EQ(Items(models), (std::vector<std::wstring>{L"N2 slit"}));
    // The 500 is not taken up, so the earlier 78 still filters: the empty gas lets every gas
    // through, but Ar at 87.3 is 9.3 away.
    pEdit->SetFilter(8, 500.0, CStr());
    EXPECT_EQ(Items(models), (std::vector<std::wstring>{L"N2 slit"})) << "code 8 keeps 78 K";
    // When nothing matches, the box is not left empty but gets a single text item in place of
    // models.
    pEdit->SetFilter(1, -1.0, CStr(L"Xe"));
    EXPECT_EQ(Items(models), (std::vector<std::wstring>{CStr(3352u).Text()}));

    // A negative temperature and an empty gas switch both filters off, which brings back all three
    // entries of geometry 0.
    pEdit->SetFilter(1, -1.0, CStr());
    // Not yet on a form, a box keeps each item's selection: the test unselects the old one.
    models.SetSelection(1, false);
    models.SetSelection(2, true);
    // The handler is called directly because no form passes on the box's message. It copies the
    // chosen entry into spec.
    pEdit->OnModelChosen(nullptr);
    EXPECT_EQ(spec.m_sIdentifier, CStr(L"CO2 slit"));
    EXPECT_EQ(spec.m_sGas, CStr(L"CO2"));
    EXPECT_EQ(spec.m_dBathTemperature, 273.0);
    EXPECT_EQ(spec.m_sInfo, CStr(L"CO2 slit info"));
    // One call in total, so neither creating the editor nor the SetFilter calls above notify.
    EXPECT_EQ(notify.m_iCalls, 1);

    pEdit->GetGeometryBox()->SetSelection(0, false);
    pEdit->GetGeometryBox()->SetSelection(1, true);
    // The changed geometry refills the model box. The CO2 entry chosen before is no longer in it,
    // so the selection's identifier is cleared.
    pEdit->OnSelectorChanged(nullptr);
    EXPECT_EQ(spec.m_eGeometry, CDFTModelSpecBase::eGeometryOther);
    EXPECT_EQ(Items(models), (std::vector<std::wstring>{L"N2 other"}));
    EXPECT_TRUE(view.IsModified());
    EXPECT_TRUE(spec.m_sIdentifier.IsEmpty()) << "nothing chosen among the other geometry";

    // The caller owns the editor. Its destructor resets the pointer in spec, so the editor has to
    // go before the selection does.
    delete pEdit;
    EXPECT_EQ(spec.m_pEditor, nullptr);

    CDFTModelSpec restricted = Entry(0, 0.0, L"", L"");
    // Declared after restricted and therefore destroyed before it, as the editor's destructor
    // needs. The last argument limits the models to kind 2, and the one before it leaves out the
    // type box.
    std::unique_ptr<CDFTModelSpecEdit> pOnlyKind2(
        restricted.CreateEditor(&view, 20, 21, 22, 23, nullptr, false, true));
    EXPECT_EQ(pOnlyKind2->GetTypeBox(), nullptr);
    EXPECT_EQ(Items(*pOnlyKind2->GetModelBox()), (std::vector<std::wstring>{L"Ar slit"}));
}
