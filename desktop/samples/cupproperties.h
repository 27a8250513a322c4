// A sample cup: its name, mass and density, from which its volume follows. A cup lives
// alone in a ".CUP" file of the cup library and as a child part of a sample's information
// and of the calibration documents, which take it from such a file. Cups count only while
// option flag 27 is on; with it off a cup weighs nothing.
//
// Stored body (after the part's version byte, 2; little-endian): the name in the CStr stored
// form (version 1: 41 narrow bytes, up to the first zero), f64 mass, f64 density, both as
// stored, without clamping.
#pragma once

#include "coordsubset.h"
#include "instrumentquantities.h"

#include <cstddef>

class CCupProperties : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eType = 1419
    };
    enum : unsigned int
    {
        eTextDefaultName = 23900,
        eNarrowTextBytes = 41
    };
    // The density that stands in for one of 0 or below.
    static constexpr double ms_dFallbackDensity = 2.7;

    // A cup file.
    CCupProperties(CFileManager* pHub, CFileSpec const& path, int iMode);
    // The cup of a sample's information or of a calibration document.
    explicit CCupProperties(CCoordSubset* pParent);
    ~CCupProperties() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    CStr const& GetTitle() override { return m_sName; }
    void SetTitle(CStr const& sText) override { m_sName = sText; }
    // A top-level cup also names its file: application, version, kind, title.
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    // The cup editor in the frame, when its form exists; whether it did.
    int CreateEditors(CContainer* pFrame) override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }
    // Name, stored mass and density, whatever option flag 27 says; nothing without a
    // report type.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    // The stored mass while option flag 27 is on, else 0.
    DKynSampleMass GetMass() const;
    DKynDensity const& GetDensity() const { return m_Density; }
    // GetMass over the stored density, or over 2.7 when that is not above 0.
    double GetVolume() const;
    void SetMass(DKynSampleMass const& mass) { m_Mass = mass; }
    void SetDensity(DKynDensity const& density) { m_Density = density; }
    DKynSampleMass const& GetStoredMass() const { return m_Mass; }

    // The member-description registration reaches the fields by position.
    CStr m_sName;
    DKynSampleMass m_Mass;
    DKynDensity m_Density;
};

// The factory of type 1419: a cup document on the file subsystem's hub; the caller owns it.
CCoordSubset* CreateCupProperties(CFileSpec const& path, int iMode);
