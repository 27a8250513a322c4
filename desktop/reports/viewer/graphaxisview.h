// CRSGraphAxisView: the painter of one graph axis. It decides the displayed range, chooses
// major and minor ticks in the 1-2-5 sequence (whole decades first on logarithmic axes),
// formats the labels (grouped plain numbers, or a mantissa "x 10" with a raised exponent),
// measures the room the axis needs beside the plot, maps values to pixels and back, and
// draws the axis line, ticks, labels, grid, title and the cursors' value boxes.
//
// The painter reads its axis record and writes only the record's automatic range. Values
// that are not finite never reach a scale: such a data range becomes the start range, an
// overflowing range or step gives no ticks ("????" labels), no tick walk passes 30,000
// values, and pixels are held within +-2^28.
#pragma once

#include "graphrecords.h"
#include "windc.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CWnd;

class CRSGraphAxisView
{
public:
    enum : int
    {
        eKeep = -99, // a pixel argument that keeps the stored value
        eMaxMajorTicks = 15,
        eInitialTarget = 25,
        eTooManyTicks = 30000,
        eStackedTitleShift = 20
    };
    static constexpr double s_dPixelRounding = 0.50112341232;
    static constexpr double s_dSmallestLog = 1e-30;
    static constexpr TColorRef s_crCursorBox = 0x80FFFF;

    struct SLabel
    {
        std::wstring m_sMantissa;
        std::wstring m_sExponent;
    };
    struct SSize
    {
        int m_cx = 0;
        int m_cy = 0;
    };

    explicit CRSGraphAxisView(CRSGraphAxisData& axis);

    CRSGraphAxisData& GetAxis() const { return m_Axis; }
    bool IsLinear() const { return m_Axis.m_bLinear; }

    // Layout.
    void SetDataRange(double dMin, double dMax);
    void Measure(IDeviceContext& dc, int iAreaWidth, int iAreaHeight, bool* pSizeChanged,
                 bool* pOverhangChanged);
    int SetPlotRect(int iLeft, int iBottom, int iRight, int iTop, bool bKeepTicks);
    void SetLabelExtent(int iExtent) { m_iLabelExtent = iExtent; }
    void SetOffset(int iOffset) { m_iOffset = iOffset; }
    static int MaxAxisLabelExtent(IDeviceContext& dc, std::vector<CRSGraphAxisView*> const& views);
    // Tick length, label extent and one and a half title heights.
    int GetRoom() const;

    // Mapping; v is log10 of the value on logarithmic axes.
    int ValueToPixel(double v) const;
    int ValueToPixelChecked(double v, bool& bInside) const;
    double PixelToValue(int p) const;
    int DepthOffsetX(double z) const;
    int DepthOffsetY(double z) const;

    // Drawing.
    void Draw(IDeviceContext& dc);
    void Draw(IDeviceContext& dc, int iPanelIndex);
    void Draw(IDeviceContext& dc, int iBottom, int iTop, bool bDrawAxis);
    void DrawGrid(IDeviceContext& dc, int iBottom, int iTop);
    // The window, when given, is invalidated where the box was and will be.
    void ShowCursorValue(CWnd* pWnd, int iCursor, bool bShow, int x, int y);
    void DrawCursorValues(IDeviceContext& dc);

    // Scaling, open for the window and the tests.
    std::pair<double, double> GetDisplayRange() const;
    int ComputeTicks(int iTarget);
    int ApplyTickSteps(double dMajor, double dMinor, double dLo, double dHi);
    // At most 30,000 values; nothing for a step that is not positive and finite.
    void ForEachTick(double dStart, double dEnd, double dStep,
                     std::function<void(double)> const& visit) const;
    std::vector<double> Ticks(double dStart, double dEnd, double dStep) const;
    static SLabel FormatTickLabel(double v, double dStep, bool bLinear, bool bScientific,
                                  bool bMantissaShown);
    static std::wstring FormatGroupedNumber(double v, int n);
    static bool NeedsScientificLabels(double dMin, double dMax, double dStep);
    static double FloorToStep(double v, double s);
    static double CeilToStep(double v, double s);
    static double RoundDownInDecade(double v, double s);
    static double RoundUpInDecade(double v, double s);
    static SSize MeasureTickLabelText(IDeviceContext& dc, SLabel const& label);
    static void DrawTickLabelText(IDeviceContext& dc, SLabel const& label, int x, int y, int iKind);

    double GetMinimum() const { return m_dMinimum; }
    double GetMaximum() const { return m_dMaximum; }
    double GetFirstMajorTick() const { return m_dFirstMajor; }
    double GetMajorStep() const { return m_dMajorStep; }
    double GetMinorStep() const { return m_dMinorStep; }
    bool HasScientificLabels() const { return m_bScientific; }
    bool IsMantissaShown() const { return m_bMantissaShown; }
    int GetLabelExtent() const { return m_iLabelExtent; }
    int GetTickLength() const { return m_iTickLength; }
    int GetTitleHeight() const { return m_iTitleHeight; }
    int GetTitleWidth() const { return m_iTitleWidth; }
    int GetTitleLines() const { return m_iTitleLines; }
    int GetOverhang() const { return m_iOverhangBefore; }
    int GetDepthWidth() const { return m_iDepthWidth; }
    int GetDepthHeight() const { return m_iDepthHeight; }
    SRect GetCursorBox(int i) const { return m_aCursorBoxes[i]; }
    bool IsCursorPending(int i) const { return m_abCursorPending[i]; }

private:
    int Dpi(IDeviceContext& dc) const;
    void MeasureLabels(IDeviceContext& dc);
    void DrawAxis(IDeviceContext& dc, int iBottom, int iTop);
    void DrawTitle(IDeviceContext& dc, int iBottom, int iTop, int iPanelIndex);
    // The pixel ends and value ends of the mapping, swapped when reversed.
    void Ends(double& p0, double& p1, double& v0, double& v1) const;
    double Scaled(double v) const;

    CRSGraphAxisData& m_Axis;
    double m_dMinimum = 0.0;
    double m_dMaximum = 0.0;
    double m_dLogMinimum = 0.0;
    double m_dLogMaximum = 0.0;
    bool m_bScientific = false;
    bool m_bMantissaShown = false;
    double m_dFirstMajor = 0.0;
    double m_dMajorStep = 0.0;
    double m_dMinorStep = 0.0;
    int m_iTitleHeight = 0;
    int m_iTitleWidth = 0;
    int m_iTitleLines = 0;
    int m_iTitleLineHeight = 0;
    int m_iLabelExtent = 0;
    int m_iTickLength = 0;
    int m_iOverhangBefore = 0;
    int m_iOverhangAfter = 0;
    bool m_bPlaced = false;
    int m_iLeft = 0;
    int m_iBottom = 0;
    int m_iRight = 0;
    int m_iTop = 0;
    int m_iOffset = 0;
    int m_iDepthWidth = 0;
    int m_iDepthHeight = 0;
    SLabel m_aCursorLabels[2];
    bool m_abCursorDrawn[2] = {false, false};
    bool m_abCursorPending[2] = {false, false};
    SRect m_aCursorBoxes[2];
};
