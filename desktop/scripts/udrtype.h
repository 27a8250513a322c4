// The user-defined report of this instrument's report lists, NKyn::CUDRType, as a stored
// record: five report slots (SUDRConfig), each naming one script of the report's script list
// (CUDRScripts, at most ten texts), held by the report's state. Running the scripts comes
// with the interpreter; until then the report stores and lists what it holds.
//
// Stored forms (little-endian; each record its version byte first):
//
//   CUDRType     1: u16 selection flag, five SUDRConfig, one CUDRScripts
//   SUDRConfig   1: u32 enabled, u16 option, u32 script id, CStr title
//   CUDRScripts  2: u32 count, u32 next id, per entry u32 id, CStr name, CStr text, u32
//                flags (version 1: no flags, read as 1)
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "report4170.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
    explicit CUDRScripts(int nMaxScripts);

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
    CStr GetName(std::uint32_t nId);
    CStr GetText(std::uint32_t nId);
    void Reset();
    int GetCount() const { return static_cast<int>(m_lstScripts.size()); }
    int GetMaxScripts() const { return m_nMaxScripts; }

    int m_nMaxScripts;
    std::uint32_t m_nNextId = 1;
    std::vector<SUDRScriptEntry> m_lstScripts;
};

struct SUDRConfigBase
{
    std::uint32_t m_bEnabled = 0;
    std::uint16_t m_nOption = 0;
    std::uint32_t m_nScriptId = 0;
    CStr m_sTitle;
    bool m_bInteractive = false;
};

struct SUDRConfig : public SUDRConfigBase, public CDataContainer
{
    enum : unsigned int
    {
        eTextDefaultTitle = 3062
    };

    SUDRConfig() { Reset(); }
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
        eSlotCount = 5
    };

    explicit SUDRState(int nMaxScripts) : m_pScripts(std::make_shared<CUDRScripts>(nMaxScripts)) {}
    virtual ~SUDRState() = default;

    virtual std::array<std::shared_ptr<SUDRConfig>, eSlotCount> GetConfigs() const = 0;
    std::shared_ptr<CUDRScripts> const& GetScripts() const { return m_pScripts; }

    std::shared_ptr<CUDRScripts> m_pScripts;
};

class SUDRStateKyn : public SUDRState
{
public:
    enum : int
    {
        eMaxScripts = 10
    };

    SUDRStateKyn();
    std::array<std::shared_ptr<SUDRConfig>, eSlotCount> GetConfigs() const override
    {
        return m_apConfigs;
    }

    std::array<std::shared_ptr<SUDRConfig>, eSlotCount> m_apConfigs;
};

namespace NKyn
{
class CUDRType : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 3424
    };

    CUDRType();

    CStr GetTypeName() override { return CStr(L"NKyn::CUDRType"); }
    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextName)); }
    // The slots at their defaults and the script list empty.
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    SUDRStateKyn& GetState() { return *m_pState; }

private:
    std::shared_ptr<SUDRStateKyn> m_pState;
};
} // namespace NKyn

// Gives the instrument's report lists this report; start-up calls it.
void InstallUserReports4170();
