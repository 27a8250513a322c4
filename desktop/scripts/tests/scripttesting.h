// A script job of the tests: pycnometry data type, parameters given as Python source that
// evaluates to a dict (empty: none), run to its end on the interpreter thread.
#pragma once

#include "boostpython.h"

#include "udrscript.h"

#include <gtest/gtest.h>

class CTestScript : public CUDRScript
{
public:
    CTestScript(CStr const& sText, std::string sParams = std::string())
        : CUDRScript(std::make_shared<CUDRSubReport>(), CStr(L"T : "), sText),
          m_sParams(std::move(sParams))
    {
    }
    CStr GetDataType() override { return CStr(L"Pycnometry"); }
    bool FillParameters(boost::python::dict& params) override
    {
        if (m_sParams.empty())
            return true;
        boost::python::object const main = boost::python::import("__main__");
        boost::python::dict const extra = boost::python::extract<boost::python::dict>(
            boost::python::eval(m_sParams.c_str(), main.attr("__dict__")));
        params.update(extra);
        return true;
    }

private:
    std::string m_sParams;
};

inline std::shared_ptr<CTestScript> RunTestScript(CStr const& sText, std::string sParams = {})
{
    auto pJob = std::make_shared<CTestScript>(sText, std::move(sParams));
    CPyManager::Instance().QueueScript(pJob);
    // Bounded: a wedged interpreter fails the test instead of hanging it.
    EXPECT_EQ(pJob->GetDoneSemaphore().WaitFor(120000), NThread::eOk);
    return pJob;
}
