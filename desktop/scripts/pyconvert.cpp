#include "pyconvert.h"

#include "utf8.h"

namespace bp = boost::python;

CStr PyToText(bp::object const& value)
{
    if (!PyUnicode_Check(value.ptr()))
    {
        PyErr_SetString(PyExc_TypeError, "a text was expected");
        bp::throw_error_already_set();
    }
    Py_ssize_t n = 0;
    char const* p = PyUnicode_AsUTF8AndSize(value.ptr(), &n);
    if (!p)
        bp::throw_error_already_set();
    return CStr(FromUtf8(std::string(p, static_cast<std::size_t>(n))));
}

bp::object TextToPy(CStr const& sText)
{
    std::string const s = ToUtf8(sText.Text());
    PyObject* p = PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
    if (!p)
        bp::throw_error_already_set();
    return bp::object(bp::handle<>(p));
}

std::vector<double> ListToDoubles(bp::object const& list)
{
    std::vector<double> v;
    long const n = bp::len(list);
    v.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        v.push_back(bp::extract<double>(list[i]));
    return v;
}

namespace
{
bool IsEmptyDict(bp::object const& o)
{
    return bp::len(o) == 0;
}

SUDRAxisRange ToRange(bp::object const& range)
{
    SUDRAxisRange r;
    bp::extract<double> const lo(range[0]);
    bp::extract<double> const hi(range[1]);
    if (lo.check())
    {
        r.m_bNoMin = false;
        r.m_dMin = lo();
    }
    if (hi.check())
    {
        r.m_bNoMax = false;
        r.m_dMax = hi();
    }
    return r;
}

bool ToBool(bp::object const& value)
{
    if (!PyBool_Check(value.ptr()) && !PyLong_Check(value.ptr()))
    {
        PyErr_SetString(PyExc_TypeError, "a flag was expected");
        bp::throw_error_already_set();
    }
    return PyObject_IsTrue(value.ptr()) == 1;
}

int ToInt(bp::object const& value)
{
    return bp::extract<int>(value);
}
} // namespace

void ConvertGraphs(bp::list const& graphs, CStr const& sPrefix, CUDRSubReport& results)
{
    long const n = bp::len(graphs);
    for (long i = 0; i < n; ++i)
    {
        bp::object const d = graphs[i];
        if (IsEmptyDict(d))
            continue;
        auto pGraph = std::make_shared<SUDRGraph>();
        CStr const sTitle = PyToText(d["title"]);
        pGraph->m_sXLabel = PyToText(d["xlabel"]);
        pGraph->m_sYLabel = PyToText(d["ylabel"]);
        pGraph->m_sYYLabel = PyToText(d["yylabel"]);
        pGraph->m_sXBarsId = PyToText(d["xbars_id"]);
        pGraph->m_bXLinear = ToBool(d["xlinear"]);
        pGraph->m_bYLinear = ToBool(d["ylinear"]);
        pGraph->m_bYYLinear = ToBool(d["yylinear"]);
        pGraph->m_rangeX = ToRange(d["xrange"]);
        pGraph->m_rangeY = ToRange(d["yrange"]);
        pGraph->m_rangeYY = ToRange(d["yyrange"]);
        bp::object const curves = d["graph"];
        if (sTitle.IsEmpty() || pGraph->m_sXLabel.IsEmpty() || pGraph->m_sYLabel.IsEmpty() ||
            bp::len(curves) == 0)
            continue;
        pGraph->m_sTitle = sPrefix + sTitle;
        std::size_t uiPoints = 0;
        long const nCurves = bp::len(curves);
        for (long c = 0; c < nCurves; ++c)
        {
            bp::object const cd = curves[c];
            if (IsEmptyDict(cd))
                continue;
            SUDRCurve curve;
            curve.m_sName = PyToText(cd["name"]);
            std::vector<double> const x = ListToDoubles(cd["x"]);
            std::vector<double> const y = ListToDoubles(cd["y"]);
            bool const fLeft = ToBool(cd["yaxis"]);
            int const iColor = ToInt(cd["color"]);
            int const iStyle = ToInt(cd["linestyle"]);
            int const iMarker = ToInt(cd["marker"]);
            int const iType = ToInt(cd["graphtype"]);
            bool const fLinear = ToBool(cd["lininterp"]);
            if (curve.m_sName.IsEmpty() || x.empty() || y.empty())
                continue;
            curve.m_bLeftAxis = fLeft;
            curve.m_nColor = iColor;
            if (iStyle >= 0 && iStyle <= 4)
                curve.m_nLineStyle = iStyle;
            if (iMarker >= 0 && iMarker <= 10)
                curve.m_nMarker = static_cast<std::uint8_t>(iMarker);
            if (iType >= 0 && iType <= 3)
                curve.m_nGraphType = static_cast<std::uint8_t>(iType);
            curve.m_bSmooth = !fLinear;
            std::size_t const uiCount = std::min(x.size(), y.size());
            for (std::size_t k = 0; k < uiCount; ++k)
                curve.m_vPoints.emplace_back(x[k], y[k]);
            uiPoints += uiCount;
            pGraph->m_vCurves.push_back(std::move(curve));
        }
        if (uiPoints > 0)
            results.AddGraph(pGraph);
    }
}

void ConvertTables(bp::list const& tables, CStr const& sPrefix, CUDRSubReport& results)
{
    long const n = bp::len(tables);
    for (long i = 0; i < n; ++i)
    {
        bp::object const d = tables[i];
        if (IsEmptyDict(d))
            continue;
        CStr const sTitle = PyToText(d["title"]);
        bp::object const list = d["tables"];
        if (sTitle.IsEmpty() || bp::len(list) == 0)
            continue;
        auto pTable = std::make_shared<SUDRTable>();
        pTable->m_sTitle = sPrefix + sTitle;
        std::size_t uiCells = 0;
        long const nTables = bp::len(list);
        for (long t = 0; t < nTables; ++t)
        {
            bp::object const td = list[t];
            if (IsEmptyDict(td))
                continue;
            CStr const sName = PyToText(td["name"]);
            bp::object const columns = td["columns"];
            if (sName.IsEmpty() || bp::len(columns) == 0)
                continue;
            SUDRTableData data;
            data.m_sName = sName;
            long const nColumns = bp::len(columns);
            for (long c = 0; c < nColumns; ++c)
            {
                bp::object const column = columns[c];
                long const nItems = bp::len(column);
                if (nItems == 0)
                    continue;
                std::vector<CStr> texts;
                for (long k = 0; k < nItems; ++k)
                    texts.push_back(PyToText(column[k]));
                uiCells += texts.size() - 1;
                data.m_vColumns.push_back(std::move(texts));
            }
            pTable->m_vTables.push_back(std::move(data));
        }
        if (uiCells > 0)
            results.AddTable(pTable);
    }
}

void ConvertSummaries(bp::list const& summaries, CStr const& sPrefix, CUDRSubReport& results)
{
    long const n = bp::len(summaries);
    for (long i = 0; i < n; ++i)
    {
        bp::object const d = summaries[i];
        if (IsEmptyDict(d))
            continue;
        CStr const sTitle = PyToText(d["title"]);
        bp::object const sections = d["summaries"];
        if (sTitle.IsEmpty() || bp::len(sections) == 0)
            continue;
        auto pSummary = std::make_shared<SUDRSummary>();
        pSummary->m_sTitle = sPrefix + sTitle;
        std::size_t uiRows = 0;
        long const nSections = bp::len(sections);
        for (long s = 0; s < nSections; ++s)
        {
            bp::object const sd = sections[s];
            if (IsEmptyDict(sd))
                continue;
            CStr const sName = PyToText(sd["name"]);
            bp::object const labels = sd["labels"];
            bp::object const values = sd["values"];
            long const nLabels = bp::len(labels);
            long const nValues = bp::len(values);
            if (sName.IsEmpty() || nLabels == 0 || nValues == 0)
                continue;
            SUDRSummarySection section;
            section.m_sName = sName;
            for (long k = 0; k < std::min(nLabels, nValues); ++k)
                section.m_vRows.emplace_back(PyToText(labels[k]), PyToText(values[k]));
            uiRows += section.m_vRows.size();
            pSummary->m_vSections.push_back(std::move(section));
        }
        if (uiRows > 0)
            results.AddSummary(pSummary);
    }
}
