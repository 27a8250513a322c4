// CInstLog: a unit's instrument log, made for the unit by CreateInstLog and shared by the
// unit's instrument system and whoever writes to it. Every entry goes to its observers: the
// unit's log file (instlogfile.h) always, open log views too.
//
// CInstLogConfig: what the log knows of its unit: the unit itself (through CInstUnitIf),
// the log data, the view factories by view kind, and the process-wide event registry that
// every unit's configuration shares.
#pragma once

#include "instlogmodel.h"

#include <map>
#include <memory>
#include <set>

class CInstUnitIf;

// Descriptors are kept once per process: an id or (category, revision) already present
// keeps its first descriptor.
void RegisterEventDesc(NInstLog::SEventDesc const& desc);

// The message of an event: the text of the event's text id with its placeholder tokens
// filled from the arguments, left to right. Each argument inserted is appended to
// aFormatted. The unit is for named placeholders, of which this system has none.
CStr FormatEventText(std::int32_t iEventId, std::vector<double> const& aArgs,
                     CInstUnitIf const* pUnit, std::vector<NInstLog::SArgument>& aFormatted);
// The same from the message text itself.
CStr FormatEventTemplate(CStr const& sTemplate, std::vector<double> const& aArgs,
                         CInstUnitIf const* pUnit, std::vector<NInstLog::SArgument>& aFormatted);

class CInstLogConfig : public NInstLog::CConfig
{
public:
    enum : std::int32_t
    {
        eFirstCategoryTextId = 2820
    };

    // Makes the view factory of view kind 0 for a unit, its categories 0, 1 and 2 enabled.
    // The shell's windows install it; without one no log has a view.
    using TViewFactoryMaker =
        std::shared_ptr<NInstLog::CViewFactory> (*)(std::shared_ptr<CInstUnitIf> const& pUnit);
    static void SetViewFactoryMaker(TViewFactoryMaker pfnMaker);

    explicit CInstLogConfig(std::shared_ptr<CInstUnitIf> pUnit);

    void SetData(std::shared_ptr<NInstLog::CData> pData) { m_pData = std::move(pData); }
    void SetViewFactory(std::int32_t iKind, std::shared_ptr<NInstLog::CViewFactory> pFactory);

    std::weak_ptr<NInstLog::CViewFactory> GetViewFactory(std::int32_t iKind) const override;
    std::weak_ptr<NInstLog::CData> GetData() const override { return m_pData; }
    NInstLog::TEventKey GetEventKey(std::int32_t iEventId) const override;
    void GetEventDescs(std::vector<NInstLog::TEventDescPtr>& aOut) const override;
    std::shared_ptr<CInstUnitIf> GetInstrument() const override { return m_pUnit; }
    NInstLog::TEventDescPtr GetEventDesc(std::int32_t iCategory,
                                         std::int32_t iRevision) const override;

private:
    std::shared_ptr<CInstUnitIf> m_pUnit;
    std::shared_ptr<NInstLog::CData> m_pData;
    std::map<std::int32_t, std::shared_ptr<NInstLog::CViewFactory>> m_factories;
};

class CInstLog : public NInstLog::CInstLogBase
{
public:
    explicit CInstLog(std::shared_ptr<NInstLog::CConfig> pConfig);
    CInstLog(CInstLog const&) = delete;
    CInstLog& operator=(CInstLog const&) = delete;

    void AddEvent(NInstLog::TEventDescPtr const& pDesc, SDateTime const& time,
                  std::vector<double> const& aArgs, bool fFlag) override;
    // A category without a descriptor is recorded under the empty one, as category 0.
    void AddEntry(std::int32_t iCategory, SDateTime const& time, CStr const& sText,
                  bool fFlag) override;
    NInstLog::CIterator CreateIterator(std::int32_t iMaximum,
                                       NInstLog::SFilter const& filter) override;
    void GetEventDescs(std::vector<NInstLog::TEventDescPtr>& aOut) override;
    void AddObserver(NInstLog::CObserver* pObserver) override;
    void RemoveObserver(NInstLog::CObserver* pObserver) override;

    // The flag goes unchanged to every observer: true also copies the entry to the
    // application log when users sign in.
    void AddAnalysisEntry(SDateTime const& time, CStr const& sText, bool fFlag);
    void AddCalibrationEntry(SDateTime const& time, CStr const& sText, bool fFlag);
    void AddMessageEntry(SDateTime const& time, CStr const& sText, bool fFlag);

    // Null when the kind has no factory, or when this log is not held by a shared pointer.
    CVXBaseView* CreateView(CVXViewFrame* pParent, int iLeft, int iTop, int iRight, int iBottom,
                            std::int32_t iKind);
    void SetFolder(CStr const& sPath);
    void NotifyObservers(NInstLog::SEntry const& entry, bool fFlag);

    std::shared_ptr<NInstLog::CConfig> const& GetConfig() const { return m_pConfig; }
    CFileSpec const& GetFilePattern() const { return m_FilePattern; }

private:
    std::shared_ptr<NInstLog::CConfig> m_pConfig;
    std::set<NInstLog::CObserver*> m_observers;
    CFileSpec m_FilePattern;
};

// The unit's log with its configuration and its log file; a null unit gives a log that
// keeps nothing.
std::shared_ptr<CInstLog> CreateInstLog(std::shared_ptr<CInstUnitIf> pUnit);
