// The state of a script report: the script list, five slot configurations and each slot's
// results until its next run (the results are never stored).
//
// Stored forms (little-endian; each record its version byte first):
//
//   SUDRConfig   1: u32 enabled, u16 option, u32 script id, CStr title
//   CUDRScripts  2: u32 count, u32 next id, per entry u32 id, CStr name, CStr text, u32
//                flags (version 1: no flags, read as 1)
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "udrresults.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>

struct SUDRScriptEntry
{
    std::uint32_t m_nId = 0;
    CStr m_sName;
    CStr m_sText;
    std::uint32_t m_nFlags = 1;
};

class CUDRScripts : public CDataContainer
{
public:
    explicit CUDRScripts(int nMaxScripts) : m_nMaxScripts(nMaxScripts) {}

    void Clear() override { Reset(); }
    std::uint32_t GetSize() override;
    // A count above the maximum or above what the bytes can hold fails the read; the next
    // id ends above every id read, so that no id is given twice.
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    // The new id, or 0 when the list is full.
    std::uint32_t Add(CStr const& sName, CStr const& sText);
    bool Remove(std::uint32_t nId);
    SUDRScriptEntry* Find(std::uint32_t nId);
    bool Holds(std::uint32_t nId) const
    {
        return const_cast<CUDRScripts*>(this)->Find(nId) != nullptr;
    }
    // Empty for id 0 or an unknown id.
    CStr GetName(std::uint32_t nId) const;
    CStr GetText(std::uint32_t nId) const;
    void Reset();
    int GetCount() const { return static_cast<int>(m_lstScripts.size()); }
    int GetMaxScripts() const { return m_nMaxScripts; }

    int m_nMaxScripts;
    std::uint32_t m_nNextId = 1;
    std::list<SUDRScriptEntry> m_lstScripts;
};

struct SUDRConfigBase
{
    std::uint32_t m_bEnabled = 0;
    std::uint16_t m_nOption = 0;
    std::uint32_t m_nScriptId = 0;
    CStr m_sTitle{CStr(eDefaultTitleText)};
    bool m_bInteractive = false; // not stored

    enum : unsigned int
    {
        eDefaultTitleText = 3062
    };
};

struct SUDRConfig : public SUDRConfigBase, public CDataContainer
{
    SUDRConfig() = default;
    void Reset();
    void Clear() override { Reset(); }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
};

class SUDRState
{
public:
    enum : int
    {
        eSlots = 5
    };
    enum : unsigned int
    {
        eGraphKindText = 3041,
        eTableKindText = 2099,
        eSummaryKindText = 2667
    };
    using TConfigs = std::array<std::shared_ptr<SUDRConfig>, eSlots>;

    explicit SUDRState(int nMaxScripts);
    virtual ~SUDRState() = default;
    virtual TConfigs GetConfigs() = 0;

    std::shared_ptr<CUDRSubReport> const& GetResults(int iSlot) const { return m_apResults[iSlot]; }
    void SetResults(int iSlot, std::shared_ptr<CUDRSubReport> p)
    {
        m_apResults[iSlot] = std::move(p);
    }
    std::shared_ptr<CUDRScripts> const& GetScripts() const { return m_pScripts; }

    // Over the five lists, slot 0 first.
    int GetResultCount() const;
    // An empty item beyond the last.
    SUDRResultItem GetResult(int iIndex) const;
    // The item's title, told apart from others of the same title by its kind and ordinal.
    CStr GetResultName(int iIndex) const;

protected:
    std::array<std::shared_ptr<CUDRSubReport>, eSlots> m_apResults;
    std::shared_ptr<CUDRScripts> m_pScripts;
};

class SUDRStateKyn : public SUDRState
{
public:
    enum : int
    {
        eMaxScripts = 10
    };

    explicit SUDRStateKyn(int nMaxScripts = eMaxScripts);
    TConfigs GetConfigs() override { return m_apConfigs; }

    TConfigs m_apConfigs;
};
