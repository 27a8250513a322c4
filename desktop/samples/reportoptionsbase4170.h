// CReportOptionsBase4170: the report-options part of a sample, method or default sample
// (type 1404, "*.RPO") as the sample documents see it. The instrument reports, a layer
// above, derive the real part and install its factories here; until they fill it, the part
// keeps its segment's bytes as they were read, so that a save hands them on unchanged, and
// offers no reports.
#pragma once

#include "coordsubset.h"

#include <cstdint>
#include <string>

class CReportModel;
class CSubEditor;
class CVXBaseView;
class CWnd;

namespace NKyn
{
class CSample4170;

class CReportOptionsBase4170 : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eType = 1404
    };
    enum : std::uint32_t
    {
        // Far above any report list; a larger segment is not one of ours.
        eMaxStoredBytes = 16u << 20
    };

    explicit CReportOptionsBase4170(CCoordSubset* pParent);
    CReportOptionsBase4170(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CReportOptionsBase4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    void Clear() override { m_sStored.clear(); }
    std::uint32_t GetSize() override;
    // The whole segment, version byte included, kept as it is.
    std::int16_t Read(std::istream& is) override;
    std::int16_t Write(std::ostream& os) override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // Entries of the report list; the derived part's list.
    virtual int GetReportCount() const { return 0; }
    virtual int GetSelectedReportCount() const { return 0; }
    // The report-selection dialog over the parent; true when confirmed.
    virtual bool ChooseReports(CWnd* /*pParent*/) { return false; }
    // The selected reports of the sample, each a report type with its header, into the
    // model; the number of report types made. fMayAsk as CSampleBase::GenerateReports.
    virtual int GenerateReports(CSample4170& /*sample*/, CReportModel& /*model*/, bool /*fMayAsk*/)
    {
        return 0;
    }
    // Entry i of the list as the basic editor's check list shows it: its name with the
    // list's display-name suffix (empty: no item), and whether it is selected.
    virtual CStr GetReportItemName(int /*i*/) const { return CStr(); }
    // The interactive report pages of the list's entries, in list order; opening one makes it
    // the frame's page (false when it cannot be made).
    virtual int GetInteractivePageCount() { return 0; }
    virtual CStr GetInteractivePageName(int /*iPage*/) { return CStr(); }
    virtual bool OpenInteractivePage(CContainer* /*pFrame*/, CSample4170& /*sample*/, int /*iPage*/)
    {
        return false;
    }
    virtual bool IsReportSelected(int /*i*/) const { return false; }
    virtual void SetReportSelected(int /*i*/, bool /*fSelected*/) {}
    // No editor page of its own yet: nothing to make is no failure of the sample's pages.
    int CreateEditors(CContainer* /*pFrame*/) override { return 1; }
    // The basic editor's report sub-editor on control 1216, owned by the host; none here.
    virtual CSubEditor* CreateNoviceSubEditor(CVXBaseView* /*pHost*/) { return nullptr; }

    std::string const& GetStoredBytes() const { return m_sStored; }

protected:
    // For a derived part that reads itself once it is whole: nothing is bound or read here.
    struct SDeferLoad
    {
    };
    CReportOptionsBase4170(CCoordSubset* pParent, SDeferLoad);
    CReportOptionsBase4170(CFileManager* pHub, CFileSpec const& path, int iMode, SDeferLoad);

private:
    std::string m_sStored; // empty: a new part, written as version 1 without a body
};

// What the instrument reports install at start-up; a test may install its own. Without
// them the sample documents use the narrow part above.
struct SReportOptionsFactories4170
{
    CReportOptionsBase4170* (*m_pfnCreatePart)(CCoordSubset* pParent) = nullptr;
    // The top-level document of a "*.RPO" file, registered for type 1404.
    CCoordSubset* (*m_pfnCreateDocument)(CFileSpec const& path, int iMode) = nullptr;
};
void SetReportOptionsFactories4170(SReportOptionsFactories4170 const& factories);
SReportOptionsFactories4170 const& GetReportOptionsFactories4170();
// The installed part, or the narrow one.
CReportOptionsBase4170* CreateReportOptionsPart4170(CCoordSubset* pParent);
} // namespace NKyn
