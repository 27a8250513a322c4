/*
 * Holds the log model's shared default values and the test that decides whether a filter takes an
 * entry. The defaults are function-local statics built on first call, so the constructors here can
 * use them even during another file's static initialisation.
 */
#include "instlogmodel.h"

#include "globalformatters.h"

#include <algorithm>
#include <cfloat>
#include <string>

namespace NInstLog
{
std::shared_ptr<SEventDesc const> const& SEventDesc::Empty()
{
    static std::shared_ptr<SEventDesc const> const s_pEmpty = std::make_shared<SEventDesc const>();
    return s_pEmpty;
}

TFormatter<double> const& DefaultArgumentFormatter()
{
    static TFormatter<double> const s_Formatter =
        MakeFixedFormatter(CQuantity(), -DBL_MAX, DBL_MAX, 0.0, 0, 6);
    return s_Formatter;
}

SDateTime const& UnsetTime()
{
    static SDateTime const s_Unset(0);
    return s_Unset;
}

SEntry::SEntry() : m_pDesc(SEventDesc::Empty()), m_Time(UnsetTime()) {}

SEntry const& SEntry::Empty()
{
    static SEntry const s_Empty;
    return s_Empty;
}

SFilter::SFilter() : m_Start(UnsetTime()), m_End(UnsetTime()) {}

SFilter const& SFilter::Default()
{
    static SFilter const s_Default;
    return s_Default;
}

bool SFilter::Matches(std::int32_t iCategory, SDateTime const& time) const
{
    // Both bounds are inclusive: an entry stamped exactly at the start or end passes.
    if (m_Start != UnsetTime() && time.GetTime() < m_Start.GetTime())
        return false;
    if (m_End != UnsetTime() && time.GetTime() > m_End.GetTime())
        return false;
    // Comes before the expression, so a filter with an expression but no categories matches
    // nothing.
    if (m_aCategories.empty())
        return false;
    if (m_fUseExpression)
    {
        std::string const sNumber = std::to_string(iCategory);
        // A search, not a full match: the unanchored expression 1 also takes category 12.
        return std::regex_search(sNumber, m_Expression);
    }
    auto const has = [this](std::int32_t i)
    { return std::find(m_aCategories.begin(), m_aCategories.end(), i) != m_aCategories.end(); };
    if (has(iCategory))
        return true;
    // With 7 listed, categories 2, 5 and 9 pass but 3 does not.
    return has(eLogMessageGroup) && (iCategory == eLogMessage || iCategory >= eLogOther);
}
} // namespace NInstLog
