/*
 * Runs one script in the embedded interpreter and turns its outcome into result records or an
 * error text. Run builds the parameters, loads a new "vtr" module, executes the script in that
 * module's namespace and then converts the lists the module was given. The job's mutex is held
 * while parameters are filled and again from the end of the script on, but not while the script
 * runs. The waiting thread can therefore abandon a running job, and learns of its end through
 * SignalDone.
 */
#include "boostpython.h"

#include "udrscript.h"

#include "pyconvert.h"
#include "utf8.h"
#include "vtrmodule.h"

namespace bp = boost::python;

CUDRScript::CUDRScript(std::shared_ptr<CUDRSubReport> pResults, CStr const& sTitlePrefix,
                       CStr const& sScriptText)
    : m_pResults(std::move(pResults)), m_sTitlePrefix(sTitlePrefix), m_sScriptText(sScriptText)
{
}

CUDRScript::~CUDRScript() = default;

void CUDRScript::SignalDone()
{
    // The flag is set before the post, so a thread released by the semaphore already finds IsDone
    // true.
    m_fDone = true;
    m_semDone.Post();
    std::lock_guard<std::mutex> const lock(m_wakeMutex);
    if (m_fnWake)
        m_fnWake();
}

void CUDRScript::SetWake(std::function<void()> fnWake)
{
    // SignalDone calls the function under this same mutex. Once SetWake has returned, the previous
    // function is neither running nor called again, so what it refers to may go away. The function
    // itself must not call SetWake, as it would wait for its own lock.
    std::lock_guard<std::mutex> const lock(m_wakeMutex);
    m_fnWake = std::move(fnWake);
}

void CUDRScript::SetAbandoned()
{
    // Run holds this mutex from the end of the script until its results are stored. So either Run
    // sees the flag and keeps nothing, or this call waits until the results are complete.
    NThread::CMutexLock const lock(*m_pMutex);
    m_fAbandoned = true;
}

void CUDRScript::OnNoInterpreter(std::wstring const& sWhy)
{
    m_sError = CStr(sWhy);
}

CStr FormatPythonError()
{
    if (!PyErr_Occurred())
        return CStr();
    PyObject* pType = nullptr;
    PyObject* pValue = nullptr;
    PyObject* pTrace = nullptr;
    // Fetching clears the indicator and hands over the three references, which the handles below
    // then release. A missing traceback becomes None, which format_exception accepts.
    PyErr_Fetch(&pType, &pValue, &pTrace);
    PyErr_NormalizeException(&pType, &pValue, &pTrace);
    auto const own = [](PyObject* p) { return p ? bp::object(bp::handle<>(p)) : bp::object(); };
    bp::object const type = own(pType);
    bp::object const value = own(pValue);
    bp::object const trace = own(pTrace);
    CStr sText;
    try
    {
        bp::object const lines =
            bp::import("traceback").attr("format_exception")(type, value, trace);
        std::string const s = bp::extract<std::string>(bp::str("").attr("join")(lines));
        sText = CStr(FromUtf8(s));
        sText.Replace(CStr(L"\n"), CStr(L"\r\n"));
    }
    catch (bp::error_already_set const&)
    {
        // Formatting runs Python code and can fail itself; a fixed text then replaces the
        // traceback, and the second error is cleared below.
        sText = CStr(L"UDR - Error while attempting to create error message.");
    }
    PyErr_Clear();
    return sText;
}

namespace
{
CStr StreamText(bp::object const& stream)
{
    bp::object const value = stream.attr("getvalue")();
    if (value.is_none())
        return CStr();
    return PyToText(value);
}

void UpdateControlSets(bp::list const& controls, SUDRControlSet& first, SUDRControlSet& others)
{
    long const n = bp::len(controls);
    for (long i = 0; i < n; ++i)
    {
        bp::dict const set = bp::extract<bp::dict>(controls[i]);
        if (bp::len(set) == 0)
            continue;
        bp::list const members = bp::extract<bp::list>(set["control set"]);
        if (bp::len(members) == 0)
            continue;
        // Chosen by position, not by the first filled set: with three sets, number 0 goes to first
        // and numbers 1 and 2 are merged into others, which keeps the id of number 2. If number 0
        // is empty, first stays as it was.
        SUDRControlSet& target = i == 0 ? first : others;
        target.m_sSetId = PyToText(set["set id"]);
        long const nMembers = bp::len(members);
        // Members that are not dictionaries, or are empty, are passed over without an error.
        for (long k = 0; k < nMembers; ++k)
            if (bp::extract<bp::dict> control(members[k]);
                control.check() && bp::len(members[k]) > 0)
                target.UpdateFromDict(control());
    }
}
} // namespace

bool CUDRScript::Run()
{
    m_sError.Clear();
    try
    {
        bp::dict params;
        bp::list graphs;
        bp::list tables;
        bp::list summaries;
        bp::list controls;
        {
            // The lock ends with this block. Held any longer, it would make SetAbandoned wait for
            // the whole script.
            NThread::CMutexLock const lock(*m_pMutex);
            params["DataType"] = TextToPy(GetDataType());
            if (!FillParameters(params))
                return false;
        }
        // Each run gets a fresh module; every other module stays loaded.
        bp::dict modules = bp::extract<bp::dict>(bp::import("sys").attr("modules"));
        // PyImport_ExecCodeModule reuses a module already listed under the name, so names defined
        // by an earlier script would still be there without this removal.
        if (modules.has_key("vtr"))
            modules.attr("pop")("vtr");
        PyObject* pCode = Py_CompileString(GetVtrModuleSource().c_str(), "vtr", Py_file_input);
        if (!pCode)
            bp::throw_error_already_set();
        bp::object const code{bp::handle<>(pCode)};
        PyObject* pModule = PyImport_ExecCodeModule("vtr", code.ptr());
        if (!pModule)
            bp::throw_error_already_set();
        bp::object const module{bp::handle<>(pModule)};
        bp::object const init =
            module.attr("_Initialize")(graphs, tables, summaries, controls, params);
        // An integer 0 from _Initialize ends the run with no error text. False counts as 0 too,
        // since bool is a subclass of int; None lets the run go on.
        if (PyLong_Check(init.ptr()) && PyLong_AsLong(init.ptr()) == 0)
            return false;
        if (PyErr_Occurred())
            return false;
        // One dictionary serves as globals and locals, so the script uses the module's names
        // directly and its own functions see what it defines at top level.
        bp::object const ns = module.attr("__dict__");
        // Narrow text of the ANSI code page, decoded as UTF-8: scripts are ASCII.
        PyObject* pResult =
            PyRun_String(m_sScriptText.GetAsciiPtr(), Py_file_input, ns.ptr(), ns.ptr());
        Py_XDECREF(pResult);
        // The script's error stays pending while its output is read.
        PyObject* pType = nullptr;
        PyObject* pValue = nullptr;
        PyObject* pTrace = nullptr;
        bool const fFailed = pResult == nullptr;
        // The reads below call into Python, which must not happen with an exception pending.
        if (fFailed)
            PyErr_Fetch(&pType, &pValue, &pTrace);
        NThread::CMutexLock const lock(*m_pMutex);
        CStr const sStdout = StreamText(module.attr("_stdout"));
        CStr const sStderr = StreamText(module.attr("_stderr"));
        CStr sLastError;
        if (fFailed)
            sLastError = PyToText(module.attr("_lastError"));
        if (m_fAbandoned)
        {
            // The fetched references belong to this function and are dropped by hand on this path;
            // the value and the traceback may be null.
            Py_XDECREF(pType);
            Py_XDECREF(pValue);
            Py_XDECREF(pTrace);
            return false;
        }
        // Text on stderr counts as failure even when the script ran to its end: its graphs, tables
        // and summaries are dropped, and an output record takes their place.
        if (!fFailed && sStderr.IsEmpty() && sLastError.IsEmpty())
        {
            ConvertGraphs(graphs, m_sTitlePrefix, *m_pResults);
            ConvertTables(tables, m_sTitlePrefix, *m_pResults);
            ConvertSummaries(summaries, m_sTitlePrefix, *m_pResults);
            UpdateControlSets(controls, m_ctlFirst, m_ctlOthers);
            return true;
        }
        if (!sStderr.IsEmpty() || !sLastError.IsEmpty())
        {
            auto pOutput = std::make_shared<SUDROutput>();
            pOutput->m_sTitle = m_sTitlePrefix + CStr(eOutputTitleText);
            pOutput->m_sStdout = sStdout;
            pOutput->m_sStderr = sStderr;
            pOutput->m_sErrorText = sStdout + sStderr + sLastError;
            m_pResults->AddOutput(pOutput);
        }
        if (fFailed)
        {
            // Gives the three references back to the interpreter as the pending error, which
            // FormatPythonError then fetches and clears.
            PyErr_Restore(pType, pValue, pTrace);
            m_sError = FormatPythonError();
        }
        return false;
    }
    catch (bp::error_already_set const&)
    {
        m_sError = FormatPythonError();
        return false;
    }
}
