/*
 * Supplies the Python source text that report scripts run against, held as three raw string
 * literals and joined on first request. Inside the Python, _Initialize puts the caller's lists in
 * place of the module's own and takes in the parameters. The script's calls on graph, table,
 * summary and control then append plain dictionaries to those lists, while the accessor functions
 * read sample data out of _param. Results therefore reach the caller through the lists it passed
 * in, so _Initialize has to run before a script makes its first call. Errors raised by the
 * module's own checks are _VtrException, which also records its message in _lastError.
 */
#include "vtrmodule.h"

namespace
{
// The text between the PY delimiters reaches Python unchanged: a backslash sequence such as the \n
// in _VTR_ERROR_SAMPLEINFO_BAD_ARG is resolved by Python, not by C++, and indentation counts as
// Python syntax. The closing delimiter must not appear inside the text. C++ comments cannot be
// placed there either; they would become part of the Python source and break it.
char const s_szCommon[] = R"PY(
import sys
import io
import re
import logging
import numpy as np
import pprint as pp
import os.path
import traceback as _traceback

_MAX_PLOTS = 8+1
_MAX_OVERLAYS = 8
_MAX_TABLE_COL = 8
_MAX_TABLE_COL_LEN = 8000
_MAX_SUMMARY_LEN = 8000
_MAX_GRAPHS = 10
_MAX_TABLES = 10
_MAX_SUMMARIES = 10

_VTR_TYPE_PYCNOMETRY = "Pycnometry"
_VTR_TYPE_MULTITYPE = "MultiType"
_VTR_TYPE_PHYSISORPTION = "Physisorption"
_VTR_TYPE_CHEMISORPTION = "Chemisorption"
_VTR_TYPE_POROSIMETRY = "Porosimetry"
_VTR_TYPE_ENVELOPE = "Envelope Density"
_VTR_TYPE_PARTICLE = "Particle Size"

_param = {}
_graph = []
_table = []
_summary = []
_control = []
_lastError = ''
_stdout = io.StringIO()
_stderr = io.StringIO()

_VTR_ERROR_INVALID_INSTRUMENT = "A python call has been made which is not supported by a '%s' sample."
_VTR_ERROR_ITEM_NOTAVAIL = "the '%s' item '%s' is not available"
_VTR_ERROR_GRAPH_BAD_DATATYPE = "Graphical report title and labels must be convertible to strings; x- and y-data must be convertible to lists of floats; flags must be convertible to bools."
_VTR_ERROR_GRAPH_BAD_ARGTYPE = "Graph (x, y) arguments must be convertible to lists of floats."
_VTR_ERROR_GRAPH_BAD_ARGLEN = "Graph (x, y) data must contain 1 or more values and must be of the same length."
_VTR_ERROR_GRAPH_BAD_ARGLEN_1 = "Graph (x, y) data must contain 1 or more values."
_VTR_ERROR_GRAPH_BAD_ARGLEN_2 = "Graph (x, y) data must be of the same length."
_VTR_ERROR_GRAPH_BAD_OVERLAY_MAX = "Graphical reports are limited to %s data sets." % _MAX_PLOTS
_VTR_ERROR_GRAPH_TOO_MANY = "Maximum number of graphical reports is %s." % _MAX_GRAPHS
_VTR_ERROR_GRAPH_BAD_ADD = "Could not access a graphical report when graph.add() or graph.addyy() was called; create a graphical report before adding graph data."
_VTR_ERROR_GRAPH_CREATE = "Error creating graph."
_VTR_ERROR_GRAPH_BAD_COLOR = "Graph color must be specified as an HTML hex code string (e.g., '#4169e1') or a three-element list or tuple (e.g., [65,105,225])."
_VTR_ERROR_GRAPH_BAD_LINESTYLE = "Graph line style must be one of the specified style strings (e.g., '-', '--', '.', '-.', '-..')."
_VTR_ERROR_GRAPH_BAD_MARKER = "Graph marker style must be one of the specified style strings (e.g., '+', 'o', 'x', '^', 'v', 's', 'd', '8', '~')."
_VTR_ERROR_GRAPH_BAD_GRAPHTYPE = "Graph type must be one of the specified type strings (e.g., 'curve', 'points', 'both', 'hist')."
_VTR_ERROR_GRAPH_BAD_CURVEINTERP = "Curve interpolation must be 'linear' or 'akima'."
_VTR_ERROR_TABLE_BAD_DATATYPE = "Tabular report title, table names, and column headers must be convertible to strings; column data must be convertible to a list of strings."
_VTR_ERROR_TABLE_BAD_ARGTYPE = "Table column arguments must be convertible to a list of strings."
_VTR_ERROR_TABLE_BAD_ARGLEN = "Table columns must contain 1 or more values and must be of the same length."
_VTR_ERROR_TABLE_BAD_COL_MAX = "Tables are limited to %s columns." % _MAX_TABLE_COL
_VTR_ERROR_TABLE_BAD_COL_LEN = "Table columns are limited to %s values." % _MAX_TABLE_COL_LEN
_VTR_ERROR_TABLE_TOO_MANY = "Maximum number of tabular reports is %s." % _MAX_TABLES
_VTR_ERROR_TABLE_BAD_ADD = "Could not access a tabular report when table.add() was called; create a tabular report before adding tables."
_VTR_ERROR_TABLE_BAD_ADDCOLUMN = "Could not access a table when table.addcolumn() was called; create a table before adding table columns."
_VTR_ERROR_TABLE_CREATE = "Error creating table."
_VTR_ERROR_SUMMARY_BAD_DATATYPE = "Summary report title and summary section names must be convertible to strings; label and value arguments must be convertible to lists of strings."
_VTR_ERROR_SUMMARY_BAD_ARGTYPE = "Summary label and value arguments must be convertible to lists of strings."
_VTR_ERROR_SUMMARY_BAD_ARGLEN = "Summary labels and values must contain 1 or more values and must be of the same length."
_VTR_ERROR_SUMMARY_BAD_COL_LEN = "Summaries are limited to %s values." % _MAX_SUMMARY_LEN
_VTR_ERROR_SUMMARY_BAD_ADD = "Could not access a summary report when summary.add() was called; create a summary report before adding summary sections."
_VTR_ERROR_SUMMARY_TOO_MANY = "Maximum number of summary reports is %s." % _MAX_SUMMARIES
_VTR_ERROR_SUMMARY_CREATE = "Error creating summary."
_VTR_ERROR_SAMPLEINFO_BAD_ARG = "Unidentified item keyword in vtr.sample_information.\nCall vtr.sample_information() with no arguments to see the available keywords."
_VTR_ERROR_SAMPLEINFO_NAMED_ARG = "Sample (overlay_number=%%s) was not expected in vtr.sample_information; overlay_number should be between 0 and %s." % _MAX_OVERLAYS
_VTR_ERROR_MATERIAL_PROPERTY_NOTAVAIL = "the material property '%s' is not available"
_VTR_ERROR_PYC_INVALID_ARG = "Invalid arguments to '%s'."
_VTR_ERROR_CONTROL_CREATE_SET = "Error creating control set."
_VTR_ERROR_CONTROL_SAMPLE_NODATA = "Error accessing sample data."
_VTR_ERROR_CONTROL_UNIDENTIFIED_SAMPLE = "Can not identify sample of type: %s."
_VTR_ERROR_CONTROL_ADD_NODATA = "Error:  No control data was passed to add."
_VTR_ERROR_CONTROL_ADD_NOSET = "Could not access a set of controls when controls.add() was called.  Create a named set of controls before adding a control."
_VTR_ERROR_CONTROL_ADD_NOID = "Error creating control:  A unique id is required."
_VTR_ERROR_CONTROL_ADD_BADVAL = "Error creating control:  In improper value was supplied"
_VTR_ERROR_CONTROL_ADD_FORMAT = "Error creating control:  The control set is uninterpretable."
_VTR_ERROR_CONTROL_GET_NOTSTRING = "Error getting control value:  The control id must be a string."
_VTR_ERROR_CONTROL_NORESULT = "Error getting control value:  requested control ID did not return a result."
_VTR_ERROR_CONTROL_GET_BADID = "Error getting control value:  The control id %s was not found."
_VTR_ERROR_CONTROL_UPDATE = "Error accessing the control list from the application."


class _VtrException(Exception):
    def __init__(self, value):
        global _lastError
        try:
            text = ''.join(_traceback.format_stack()[:1] + [value])
        except Exception:
            text = None
        if text is None:
            _lastError = "Unknown error"
            self.value = value
        else:
            _lastError = text
            self.value = text
        Exception.__init__(self, self.value)

    def __str__(self):
        return repr(self.value)


def _Flat(values):
    return np.array(values, ndmin=1).flatten()


def _Range(r):
    if r is None:
        return (None, None)
    lo, hi = r[0], r[1]
    if lo is None and hi is None:
        return (None, None)
    if lo is None:
        return (None, float(hi))
    if hi is None:
        return (float(lo), None)
    return (float(lo), float(hi))


class _VtrGraph(object):
    def __call__(self, title='User Graph', xlabel='X axis', ylabel='Y axis', yylabel='YY axis',
                 xlinear=True, ylinear=True, yylinear=True, xrange=None, yrange=None,
                 yyrange=None, xbars_id=''):
        try:
            title = str(title)
            xlabel = str(xlabel)
            ylabel = str(ylabel)
            yylabel = str(yylabel)
            xlinear = bool(xlinear)
            ylinear = bool(ylinear)
            yylinear = bool(yylinear)
            ranges = [_Range(xrange), _Range(yrange), _Range(yyrange)]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_DATATYPE)
        if len(_graph) >= _MAX_GRAPHS:
            raise _VtrException(_VTR_ERROR_GRAPH_TOO_MANY)
        try:
            xbars_id = str(xbars_id)
        except Exception:
            xbars_id = ''
        try:
            _graph.append({"title": title, "xlabel": xlabel, "ylabel": ylabel,
                           "yylabel": yylabel, "xlinear": xlinear, "ylinear": ylinear,
                           "yylinear": yylinear, "xrange": ranges[0], "yrange": ranges[1],
                           "yyrange": ranges[2], "xbars_id": xbars_id, "graph": []})
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_CREATE)
        return self

    def add(self, name, x, y, yyaxis=False, color=None, linestyle='-', marker='a',
            graphtype='both', interpolation='akima'):
        try:
            report = _graph[-1]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_ADD)
        try:
            x = _Flat(x)
            y = _Flat(y)
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_ARGTYPE)
        try:
            if name is None or name == '':
                name = 'Data Set %d' % (len(report["graph"]) + 1)
            name = str(name)
            yyaxis = bool(yyaxis)
            x = [float(v) for v in x.tolist()]
            y = [float(v) for v in y.tolist()]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_DATATYPE)
        if len(x) < 1:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_ARGLEN_1)
        if len(x) != len(y):
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_ARGLEN_2)
        if len(report["graph"]) >= _MAX_PLOTS:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_OVERLAY_MAX)
        try:
            if color is None:
                code = -1
            elif isinstance(color, str) and re.match(r'^#[0-9a-fA-F]{6}$', color):
                code = int(color[1:3], 16) + 256 * int(color[3:5], 16) + 65536 * int(color[5:7], 16)
            elif len(color) == 3:
                rgb = [abs(int(v)) % 256 for v in color]
                code = rgb[0] + 256 * rgb[1] + 65536 * rgb[2]
            else:
                code = None
            ok = code is not None and -1 <= code <= 16777215
        except Exception:
            ok = False
        if not ok:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_COLOR)
        styles = {'-': 0, '--': 1, '.': 2, '-.': 3, '-..': 4}
        try:
            style = styles[linestyle]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_LINESTYLE)
        markers = {'+': 0, 'o': 1, '0': 1, 'x': 2, '^': 3, 'v': 4, 's': 5, 'd': 6, '8': 7,
                   '~': 8, '': 9, 'a': 10}
        try:
            mark = 9 if marker is None else markers[str(marker).lower()]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_MARKER)
        types = {'h': 0, 'hist': 0, 'c': 1, 'curve': 1, 'p': 2, 'points': 2, 'b': 3, 'both': 3}
        try:
            gtype = types[str(graphtype).lower()]
        except Exception:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_GRAPHTYPE)
        try:
            interp = str(interpolation).lower()
            ok = interp in ('linear', 'akima')
        except Exception:
            ok = False
        if not ok:
            raise _VtrException(_VTR_ERROR_GRAPH_BAD_CURVEINTERP)
        report["graph"].append({"name": name, "x": x, "y": y, "yaxis": not yyaxis,
                                "color": code, "linestyle": style, "marker": mark,
                                "graphtype": gtype, "lininterp": interp == 'linear'})
        return self

    def addyy(self, name, xx, yy):
        return self.add(name, xx, yy, True)


class _VtrTable(object):
    def __call__(self, title='User Table'):
        try:
            if title is None or title == '':
                title = 'User Table'
            title = str(title)
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_DATATYPE)
        if len(_table) >= _MAX_TABLES:
            raise _VtrException(_VTR_ERROR_TABLE_TOO_MANY)
        try:
            _table.append({"title": title, "tables": []})
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_CREATE)
        return self

    def addtable(self, name=''):
        try:
            report = _table[-1]
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_ADD)
        try:
            if name is None or name == '':
                name = 'Table %d' % (len(report["tables"]) + 1)
            name = str(name)
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_DATATYPE)
        report["tables"].append({"name": name, "columns": []})
        return self

    def addcolumn(self, header, values):
        try:
            table = _table[-1]["tables"][-1]
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_ADDCOLUMN)
        columns = table["columns"]
        if len(columns) >= _MAX_TABLE_COL:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_COL_MAX)
        try:
            values = _Flat(values)
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_ARGTYPE)
        try:
            if header is None or header == '':
                header = 'Column %d' % (len(columns) + 1)
            column = [str(header)] + [str(v) for v in values.tolist()]
        except Exception:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_DATATYPE)
        if len(column) < 2 or (columns and len(column) != len(columns[-1])):
            raise _VtrException(_VTR_ERROR_TABLE_BAD_ARGLEN)
        if len(column) - 1 > _MAX_TABLE_COL_LEN:
            raise _VtrException(_VTR_ERROR_TABLE_BAD_COL_LEN)
        columns.append(column)
        return self


class _VtrSummary(object):
    def __call__(self, title='User Summary'):
        try:
            if title is None or title == '':
                title = 'Summary'
            title = str(title)
        except Exception:
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_DATATYPE)
        if len(_summary) >= _MAX_SUMMARIES:
            raise _VtrException(_VTR_ERROR_SUMMARY_TOO_MANY)
        try:
            _summary.append({"title": title, "summaries": []})
        except Exception:
            raise _VtrException(_VTR_ERROR_SUMMARY_CREATE)
        return self

    def add(self, name, labels, values):
        try:
            report = _summary[-1]
        except Exception:
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_ADD)
        try:
            labels = _Flat(labels)
            values = _Flat(values)
        except Exception:
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_ARGTYPE)
        try:
            if name is None or name == '':
                name = 'Section %d' % (len(report["summaries"]) + 1)
            name = str(name)
            labels = [str(v) for v in labels.tolist()]
            values = [str(v) for v in values.tolist()]
        except Exception:
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_DATATYPE)
        if len(labels) < 1 or len(labels) != len(values):
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_ARGLEN)
        if len(labels) > _MAX_SUMMARY_LEN:
            raise _VtrException(_VTR_ERROR_SUMMARY_BAD_COL_LEN)
        report["summaries"].append({"name": name, "labels": labels, "values": values})
        return self


graph = _VtrGraph()
table = _VtrTable()
summary = _VtrSummary()


def _Initialize(graphdata, tabledata, summarydata, controldata, params):
    global _graph, _table, _summary, _control
    _graph = graphdata
    _table = tabledata
    _summary = summarydata
    _control = controldata
    for key in params:
        _param[key] = params[key]
    sys.stdout = _stdout
    sys.stderr = _stderr


def _CheckType(allowed):
    datatype = _param.get('DataType')
    if datatype is None:
        raise _VtrException(_VTR_ERROR_INVALID_INSTRUMENT % '?')
    if datatype not in allowed:
        raise _VtrException(_VTR_ERROR_INVALID_INSTRUMENT % datatype)


def _SampleNumber(sample_number):
    try:
        n = int(sample_number)
        ok = 0 <= n <= _MAX_OVERLAYS
    except Exception:
        ok = False
    if not ok:
        raise _VtrException(_VTR_ERROR_SAMPLEINFO_NAMED_ARG % '?')
    return n


def sample_information(item='', sample_number=0):
    info = _param['SampleInfo'][_SampleNumber(sample_number)]
    if item == '':
        return list(info.keys())
    if item in info:
        return info[item]
    raise _VtrException(_VTR_ERROR_SAMPLEINFO_BAD_ARG)


def material_properties(property='', sample_number=0):
    _CheckType([_VTR_TYPE_PYCNOMETRY, _VTR_TYPE_POROSIMETRY])
    props = _param['MaterialProperties'][int(sample_number)]
    if property == '':
        return list(props.keys())
    if property in props:
        return props[property]
    raise _VtrException(_VTR_ERROR_MATERIAL_PROPERTY_NOTAVAIL % property)


# The accessors of other analysis techniques: their samples never reach this program.
def isotherm(sample_number=0):
    _CheckType([_VTR_TYPE_PHYSISORPTION])
    return _param['Isotherms'][int(sample_number)]


def chemisorption_isotherm(sample_number=0):
    _CheckType([_VTR_TYPE_CHEMISORPTION])
    return _param['ChemIsotherms'][int(sample_number)]


def mercury_intrusion(sample_number=0):
    _CheckType([_VTR_TYPE_POROSIMETRY])
    return _param['Intrusion'][int(sample_number)]


def mercury_extrusion(sample_number=0):
    _CheckType([_VTR_TYPE_POROSIMETRY])
    return _param['Extrusion'][int(sample_number)]


def envelope_density_data(sample_number=0):
    _CheckType([_VTR_TYPE_ENVELOPE])
    return _param['EnvelopeDensity'][int(sample_number)]


def particle_size_data(sample_number=0):
    _CheckType([_VTR_TYPE_PARTICLE])
    return _param['ParticleSize'][int(sample_number)]
)PY";

// These functions rely on _param, _CheckType and _VtrException from the common text, since the
// joined texts form one Python module. A sample of another type raises, but data that is not there
// is reported through the return value: pycnometry_sample gives None, pycnometry_cycle_data a list
// of four None values and pycnometry_equilibration_data two empty lists. Scripts can thus unpack
// the result first and test it afterwards. Arguments to the two cycle functions that cannot be
// converted to integers do raise, with the function's name in the message.
char const s_szPycnometry[] = R"PY(

def pycnometry_sample(sample_number=0):
    _CheckType([_VTR_TYPE_PYCNOMETRY])
    try:
        return _param['Pycnometry'][int(sample_number)]
    except Exception:
        return None


def _PycCycle(name, sample_number, cycle_number):
    _CheckType([_VTR_TYPE_PYCNOMETRY])
    try:
        n = int(sample_number)
        c = int(cycle_number)
    except Exception:
        raise _VtrException(_VTR_ERROR_PYC_INVALID_ARG % name)
    try:
        data = _param['Pycnometry'][n]['data'] if n >= 0 else None
    except (IndexError, KeyError, TypeError):
        data = None
    return data, c - 1


def pycnometry_cycle_data(sample_number=0, cycle_number=1):
    data, i = _PycCycle('pycnometry_cycle_data', sample_number, cycle_number)
    if data is None or i < 0 or i >= len(data['time']):
        return [None, None, None, None]
    return [data['time'][i], data['p1'][i], data['p2'][i], data['temperature'][i]]


def pycnometry_equilibration_data(sample_number=0, cycle_number=1):
    data, i = _PycCycle('pycnometry_equilibration_data', sample_number, cycle_number)
    if data is None or i < 0:
        return [[], []]
    p1 = data['p1 equil']
    p2 = data['p2 equil']
    return [p1[i] if i < len(p1) else [], p2[i] if i < len(p2) else []]
)PY";

// The controls need os.path and pp, which the common text imports, and work only for the MultiType
// data type. Calling control opens a named set and add appends to the last set, so a set must
// exist first. The add_ methods build a dictionary and hand it to add, which makes its checks for
// a missing set and a missing "id" key apply to them too. add_xbars keeps the first two entries as
// floats: (1, 5, 9) is stored as (1.0, 5.0), and None as an open pair.
char const s_szControls[] = R"PY(

import ast as _ast


class Sample(object):
    def __init__(self, d=None):
        self.d = d if d else {}

    def ok(self):
        return len(self.d) != 0


class PhysisorptionSample(Sample):
    def adsorption(self):
        try:
            return {"relative pressure": self.d["relative pressure"],
                    "quantity adsorbed": self.d["quantity adsorbed"]}
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_SAMPLE_NODATA)


class MercurySample(Sample):
    def intrusion(self):
        try:
            p = self.d["pressure"]
            d = self.d["diameter"]
            v = self.d["volume"]
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_SAMPLE_NODATA)
        start = self.d.get("start index", [])
        if len(start) > 1:
            end = start[1]
            p, d, v = p[:end], d[:end], v[:end]
        return {"pressure": p, "diameter": d, "volume": v}


class _VtrControl(object):
    def __call__(self, set_id='controls'):
        _CheckType([_VTR_TYPE_MULTITYPE])
        try:
            _control.append({"set id": set_id, "control set": []})
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_CREATE_SET)
        return self

    def add(self, newcontrol=None):
        _CheckType([_VTR_TYPE_MULTITYPE])
        if not newcontrol:
            raise _VtrException(_VTR_ERROR_CONTROL_ADD_NODATA)
        if not _control:
            raise _VtrException(_VTR_ERROR_CONTROL_ADD_NOSET)
        if "id" not in newcontrol:
            raise _VtrException(_VTR_ERROR_CONTROL_ADD_NOID)
        try:
            _control[-1]["control set"].append(newcontrol)
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_ADD_FORMAT)
        return self

    def add_numeric(self, type='double', id='', label='', value=None, units='', minval=None,
                    maxval=None):
        return self.add({"type": "numeric", "subtype": type, "id": id, "label": label,
                         "value": value, "units": units, "min": minval, "max": maxval})

    def add_static(self, type='text', id='', value=''):
        return self.add({"type": "static", "subtype": type, "id": id, "value": value})

    def add_checkbox(self, id='', value=True):
        return self.add({"type": "checkbox", "id": id, "value": value})

    def add_fileselect(self, id='', value='', label='Select file...', default_description=''):
        return self.add({"type": "file select", "id": id, "value": value, "label": label,
                         "default description": default_description})

    def add_checklistbox(self, id='', value=[], label='Select Reports'):
        return self.add({"type": "listbox", "subtype": "checklist", "id": id, "value": value,
                         "label": label})

    def add_subdialog(self, id='', modal=True, label='range', value=None, controls=''):
        if not value:
            value = label
        return self.add({"type": "subdialog", "modal": modal, "controls": controls, "id": id,
                         "label": label, "value": value})

    def add_textedit(self, id='', value=''):
        self.add({"type": "text", "id": id, "value": value})

    def add_dftmodel(self, id='', sample_id=''):
        self.add({"type": "dft model", "id": id, "sample id": sample_id, "value": {}})

    def add_xbars(self, id='', type='range', value=None):
        if value is None:
            pair = (None, None)
        else:
            try:
                pair = tuple(None if v is None else float(v) for v in list(value)[:2])
            except Exception:
                raise _VtrException(_VTR_ERROR_CONTROL_ADD_BADVAL)
        if len(pair) == 2:
            return self.add({"type": "xbar", "subtype": type, "id": id, "value": pair})
        return self

    def add_sample(self, id='', type='', label='', default_description=''):
        if type not in ('physisorption', 'mercury'):
            raise _VtrException(_VTR_ERROR_CONTROL_UNIDENTIFIED_SAMPLE % type)
        return self.add({"type": "sample", "subtype": type, "id": id, "value": {},
                         "label": label, "default description": default_description})

    def getcontrol(self, ctrl_id):
        try:
            for controlset in _control:
                for c in controlset["control set"]:
                    if c.get("id") == ctrl_id:
                        return c
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_GET_BADID % ctrl_id)
        return {}

    def getvalue(self, ctrl_id):
        _CheckType([_VTR_TYPE_MULTITYPE])
        if not isinstance(ctrl_id, str):
            raise _VtrException(_VTR_ERROR_CONTROL_GET_NOTSTRING)
        c = self.getcontrol(ctrl_id)
        if not c:
            raise _VtrException(_VTR_ERROR_CONTROL_NORESULT)
        if c.get("type") == "sample":
            if c.get("subtype") == "physisorption":
                return PhysisorptionSample(c.get("value"))
            if c.get("subtype") == "mercury":
                return MercurySample(c.get("value"))
            raise _VtrException(_VTR_ERROR_CONTROL_UNIDENTIFIED_SAMPLE % c.get("subtype"))
        return c.get("value")

    def done(self):
        _CheckType([_VTR_TYPE_MULTITYPE])
        try:
            notify = _param['notify']
            path = notify["save directory"] + notify["save name"] + ".pyrpt"
            updates = _param['control']
            if notify["do read state"] and os.path.exists(path):
                with open(path) as f:
                    updates = _ast.literal_eval(f.read())["parameters"]
            for controlset in updates:
                if "control set" not in controlset:
                    continue
                for c in controlset["control set"]:
                    target = self.getcontrol(c.get("id"))
                    if target:
                        target["value"] = c.get("value")
        except _VtrException:
            raise
        except Exception:
            raise _VtrException(_VTR_ERROR_CONTROL_UPDATE)
        if notify["do write state"]:
            with open(path, 'w') as f:
                f.write(pp.pformat({'report id': 'unified method', 'report version': '1.0',
                                    'parameters': _control}, indent=1, width=100000))
        return self

    def is_print_mode(self):
        return _param['notify']['do print']


control = _VtrControl()
)PY";
} // namespace

// Returns a reference to a string that lives until the program ends, so callers can keep it
// without copying during normal running. The joining happens once, on the first call, and C++
// guarantees that this initialization is done by one thread while others wait.
std::string const& GetVtrModuleSource()
{
    // Each literal starts and ends with a line break, so the last statement of one text cannot run
    // into the first of the next; a new text must keep this. The pieces are wrapped in std::string
    // because two character arrays cannot be joined with +.
    static std::string const s_sSource =
        std::string(s_szCommon) + std::string(s_szPycnometry) + std::string(s_szControls);
    return s_sSource;
}
