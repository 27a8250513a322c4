// The instrument log's abstract model: the log, its configuration, the stored data, the
// observers, view factories, entry iterators, event descriptors, entries and the reading
// filter. The concrete log and configuration are in instlog.h, the log file in
// instlogfile.h; the view comes from the shell's windows through a view factory.
//
// Objects of the model are held by shared pointers; observers are plain pointers that the
// observed log never owns: each observer removes itself before it dies.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"
#include "formattednumeric.h"

#include <cstdint>
#include <memory>
#include <regex>
#include <utility>
#include <vector>

class CInstUnitIf;
class CVXBaseView;
class CVXViewFrame;

// Signed here, an unsigned 16-bit value in the log file.
enum ELogCategory : std::int32_t
{
    eLogAnalysis = 0,
    eLogCalibration = 1,
    eLogMessage = 2,
    eLogService = 3,
    eLogConductivity = 4,
    eLogOther = 5,
    // Only in filters: category 2 and every category of 5 or more.
    eLogMessageGroup = 7
};

namespace NInstLog
{
struct SArgDesc
{
    std::int32_t m_iPresent = 0;
    std::int32_t m_iFieldId = 0;
    std::int32_t m_iFormatter = 0;
};

// Immutable once registered and shared by every entry of its kind.
struct SEventDesc
{
    enum : std::size_t
    {
        eMaxArgDescs = 8
    };
    enum : std::int32_t
    {
        eHiddenFromMessages = 2 // display flag: kept out of a view's Message choice
    };

    std::int32_t m_iEventId = 0;
    std::int32_t m_iCategory = 0;
    std::int32_t m_iRevision = 0;
    std::int32_t m_iTextId = 0;
    std::int32_t m_iReserved = 0;
    std::int32_t m_iDisplayFlags = 0;
    std::vector<SArgDesc> m_aArgDescs; // at most eMaxArgDescs

    // The one process-wide empty descriptor that every failed look-up gives.
    static std::shared_ptr<SEventDesc const> const& Empty();
};

using TEventDescPtr = std::shared_ptr<SEventDesc const>;
using TEventKey = std::pair<std::int32_t, std::int32_t>; // (category, revision)

// The formatter of arguments whose descriptor names none this system knows.
TFormatter<double> const& DefaultArgumentFormatter();

struct SArgument
{
    enum : std::int32_t
    {
        eNumeric = 0,
        eText = 1
    };

    SArgument() : m_Number(DefaultArgumentFormatter()) {}

    std::int32_t m_iFieldId = 0;
    std::int32_t m_iFlag = eNumeric;
    TFormattedNumeric<double> m_Number;
    CStr m_sText;
};

struct SEntry
{
    SEntry();

    std::int32_t GetCategory() const { return m_pDesc->m_iCategory; }

    TEventDescPtr m_pDesc; // never null
    CStr m_sText;
    std::vector<SArgument> m_aArgs; // only for entries made from an event
    SDateTime m_Time;

    // What an iterator yields past its end: empty descriptor and text, the unset stamp.
    static SEntry const& Empty();
};

// The epoch in local time: the stamp that means "no bound" in a filter.
SDateTime const& UnsetTime();

struct SFilter
{
    SFilter();

    bool Matches(std::int32_t iCategory, SDateTime const& time) const;

    SDateTime m_Start;
    SDateTime m_End;
    std::vector<std::int32_t> m_aCategories;
    bool m_fNewestFirst = true;
    std::vector<std::int32_t> m_aRanges; // taken from a filter text; reading ignores them
    bool m_fUseExpression = false;
    std::regex m_Expression; // ECMAScript, over the category's decimal text

    // No bounds, no categories, newest first.
    static SFilter const& Default();
};

class CObserver
{
public:
    virtual ~CObserver() = default;
    virtual void OnEntry(SEntry const&, bool) {}
};

class CIteratorImpl
{
public:
    virtual ~CIteratorImpl() = default;
    virtual void Next() = 0;
    virtual bool IsEnd() const = 0;
    virtual SEntry const& Current() const = 0;
};

// What readers hold; an empty handle is at its end.
class CIterator
{
public:
    CIterator() = default;
    explicit CIterator(std::shared_ptr<CIteratorImpl> pImpl) : m_pImpl(std::move(pImpl)) {}

    void Next()
    {
        if (m_pImpl)
            m_pImpl->Next();
    }
    bool IsEnd() const { return !m_pImpl || m_pImpl->IsEnd(); }
    SEntry const& Current() const { return m_pImpl ? m_pImpl->Current() : SEntry::Empty(); }

private:
    std::shared_ptr<CIteratorImpl> m_pImpl;
};

class CData : public CObserver
{
public:
    virtual CFileSpec GetFilePattern(std::shared_ptr<CInstUnitIf> const& pUnit) const = 0;
    virtual void SetFolder(CFileSpec const& folder) = 0;
    // A maximum of 0 or less: no limit.
    virtual CIterator CreateIterator(std::int32_t iMaximum, SFilter const& filter) const = 0;
    virtual void Write(SEntry const& entry, bool fFlag) = 0;
};

class CInstLogBase;

class CViewFactory
{
public:
    virtual ~CViewFactory() = default;
    // The new view, or null.
    virtual CVXBaseView* CreateView(std::shared_ptr<CInstLogBase> const& pLog,
                                    CVXViewFrame* pParent, int iLeft, int iTop, int iRight,
                                    int iBottom) = 0;
};

class CConfig
{
public:
    virtual ~CConfig() = default;
    // A negative kind counts as 0; an unknown one gives an empty pointer.
    virtual std::weak_ptr<CViewFactory> GetViewFactory(std::int32_t iKind) const = 0;
    virtual std::weak_ptr<CData> GetData() const = 0;
    // (0, 0) for an unknown id.
    virtual TEventKey GetEventKey(std::int32_t iEventId) const = 0;
    virtual void GetEventDescs(std::vector<TEventDescPtr>& aOut) const = 0;
    virtual std::shared_ptr<CInstUnitIf> GetInstrument() const = 0;
    // A negative revision: the category's latest. The empty descriptor when none fits.
    virtual TEventDescPtr GetEventDesc(std::int32_t iCategory, std::int32_t iRevision) const = 0;
};

class CInstLogBase : public std::enable_shared_from_this<CInstLogBase>
{
public:
    virtual ~CInstLogBase() = default;
    virtual void AddEvent(TEventDescPtr const& pDesc, SDateTime const& time,
                          std::vector<double> const& aArgs, bool fFlag) = 0;
    virtual void AddEntry(std::int32_t iCategory, SDateTime const& time, CStr const& sText,
                          bool fFlag) = 0;
    virtual CIterator CreateIterator(std::int32_t iMaximum, SFilter const& filter) = 0;
    virtual void GetEventDescs(std::vector<TEventDescPtr>& aOut) = 0;
    virtual void AddObserver(CObserver* pObserver) = 0;
    virtual void RemoveObserver(CObserver* pObserver) = 0;
};
} // namespace NInstLog
