// The instrument managers: the root of everything instrument-related. A manager is a start-up
// type (CInitStartupType): it knows how many units to bring up, has them started one after
// another by a unit factory, holds the instrument system of every unit that came up (it owns
// them), places each unit's menu in the main menu bar and takes units down again. Manager 0
// (CInitStartupAnalyzer) holds the analysis modules; manager 1 (CInitStartupPrepUnit) the
// preparation units, which this program never starts.
//
// CInstrumentComBase is the base of a link's start-up object: the instrument systems of the
// link enter themselves into its list of eight, and the last one to leave deletes it.
//
// Main thread only. Units taken down while a link reports its own failure
// (CDeferUnitDeletion) are deleted from the message loop once that report has returned.
#pragma once

#include "cstr.h"

#include <array>
#include <cstdint>

class CInstConfigBase;
class CInstrumentSystemBase;
class zMenu;

// Where the managers put the units' menus: the main window's menu bar. Tests install their
// own; null gives back the main window's.
class CUnitMenuHost
{
public:
    virtual ~CUnitMenuHost() = default;
    virtual zMenu* GetMenu() = 0;
    virtual bool IsActiveChildMaximised() = 0;
    virtual void DrawMenuBar() = 0;
    // Posts a menu command to the main window.
    virtual void PostCommand(unsigned int uId) = 0;

    static CUnitMenuHost& Instance();
    static void SetInstance(CUnitMenuHost* pHost);
};

class CInitStartupType
{
public:
    using TStartup = void (*)(int iManager);
    using TUnitFactory = void (*)(std::uint16_t nUnit);
    using TRegisterCatalogue = void (*)();
    enum : int
    {
        eMaxPlaces = 6,
        eCloseQuestionText = 1988
    };

    CInitStartupType() = default;
    CInitStartupType(CInitStartupType const&) = delete;
    CInitStartupType& operator=(CInitStartupType const&) = delete;

    // Takes the unit down: its menu goes and the system is deleted (also one not held).
    virtual void RemoveUnit(CInstrumentSystemBase* pSystem);
    virtual ~CInitStartupType();
    // Takes a unit that came up; a place that is taken loses its unit first.
    virtual void AddUnit(int iIndex, CInstrumentSystemBase* pSystem, int iMenuResource);
    virtual CStr GetCountKey() const = 0;
    virtual CStr FormatUnitName(int nUnit) const = 0;

    // Reads the unit count, registers the catalogue and, with units to start, takes the
    // reboot-resume lock and asks the factory for unit 1.
    void Start(TUnitFactory pfnFactory, TRegisterCatalogue pfnRegister, std::uint16_t nMax);
    CInstrumentSystemBase* GetUnit(int iIndex) const;
    bool CanClose(int iTextId, bool& fAsked) const;
    // Deletes every unit in index order, writing text 2533 into its log first.
    void ShutDown();

    void SetStartup(TStartup pfnStartup, int iMenuBase)
    {
        m_pfnStartup = pfnStartup;
        m_nMenuBase = iMenuBase;
    }
    TStartup GetStartup() const { return m_pfnStartup; }
    int GetMenuBase() const { return m_nMenuBase; }
    std::uint16_t GetMaxUnits() const { return m_uMaxUnits; }
    std::uint16_t GetUnitCount() const { return m_uUnitCount; }
    int GetHeldCount() const;

protected:
    // The menu position of place i.
    virtual int MenuPosition(int iIndex) const = 0;
    int HeldBelow(int iIndex) const;

private:
    std::array<CInstrumentSystemBase*, eMaxPlaces> m_apUnits{};
    TStartup m_pfnStartup = nullptr;
    std::uint16_t m_uMaxUnits = 0;
    std::uint16_t m_uUnitCount = 0;
    int m_nMenuBase = 0;
};

class CInitStartupAnalyzer : public CInitStartupType
{
public:
    CStr GetCountKey() const override { return CStr(L"Units"); }
    CStr FormatUnitName(int nUnit) const override;

protected:
    int MenuPosition(int iIndex) const override;
};

class CInitStartupPrepUnit : public CInitStartupType
{
public:
    CStr GetCountKey() const override { return CStr(L"PrepUnits"); }
    CStr FormatUnitName(int nUnit) const override;

protected:
    int MenuPosition(int iIndex) const override { return iIndex; }
};

// The instrument systems of one link, up to eight; the start-up object of the link derives
// from it and is deleted by the last system that leaves.
class CInstrumentComBase
{
public:
    enum : int
    {
        eMaxSystems = 8
    };

    CInstrumentComBase() = default;
    virtual ~CInstrumentComBase() = default;
    CInstrumentComBase(CInstrumentComBase const&) = delete;
    CInstrumentComBase& operator=(CInstrumentComBase const&) = delete;

    // False when all eight places are taken.
    bool AddSystem(CInstrumentSystemBase* pSystem);
    // True when the list became empty by this removal.
    bool RemoveSystem(CInstrumentSystemBase* pSystem);
    void StopAllUnits();
    int GetSystemCount() const;

private:
    std::array<CInstrumentSystemBase*, eMaxSystems> m_apSystems{};
};

// While one lives, removed units are deleted from the message loop, not at once.
class CDeferUnitDeletion
{
public:
    CDeferUnitDeletion();
    ~CDeferUnitDeletion();
    CDeferUnitDeletion(CDeferUnitDeletion const&) = delete;
    CDeferUnitDeletion& operator=(CDeferUnitDeletion const&) = delete;
};
// Deletes the units whose deletion waits (the message loop's timer does it by itself).
void DeleteDeferredUnits();
int GetDeferredUnitCount();

// Manager 0 or 1, both made on the first call; null for any other index.
CInitStartupType* GetInstrumentManager(int n);
// Stores the callback and menu base in manager n and posts message 1334 + n to the main
// window; false when there is no such manager or no main window.
bool RegisterInstrumentStartup(CInitStartupType::TStartup pfnStartup, int n, int iMenuBase);
void StartInstrumentManager(int n);
// Manager 0, then 1: the answer of the first that refuses or asks.
bool CanInstrumentsClose(int iTextId);
void ShutDownInstruments();
// The data link's retransmission time-out, read for every packet it sends.
void SetRetransmitTimeout(std::uint32_t ulMs);

// The manager of a unit's configuration: manager 0 unless entered with another index.
CInitStartupType* FindInstrumentManager(CInstConfigBase const* pConfig);
void EnterConfigManager(CInstConfigBase const* pConfig, int iManager);
void ForgetConfigManager(CInstConfigBase const* pConfig);
