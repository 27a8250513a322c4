/*
 * Holds one run's readings with the parameters they were taken under, derives volumes, densities
 * and foam corrections from them, and keeps the run as a text file in the folder of its kind.
 * Parameters go in first and prime the calculator, then the start is stamped, and readings are
 * added one cycle at a time. Results fetch the cell and expansion volumes from the shared set-up
 * whenever they are asked for, so they follow the present calibration. Saving replaces a file as a
 * whole and drops the oldest runs. Loading reads the fields by position, so the writer and the
 * reader must keep the same order.
 */
#include "collecteddata.h"

#include "setupoptions.h"
#include "versionheader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace
{
SCalibrationDataSetup const& CalibrationSetup()
{
    return SSetupOptions::Instance()->m_CalibrationData;
}

SAnalysisParametersSetup const& AnalysisSetup()
{
    return SSetupOptions::Instance()->m_AnalysisParameters;
}
} // namespace

// Purge count and equilibration settings are copied from the set-up here, so later changes to the
// set-up do not alter what this run's file header says.
CCollectedData::CCollectedData(std::string sModel, std::string sSerialNumber, int iChamberVolume,
                               EAnalysisType eType)
    : m_sModel(std::move(sModel)), m_sSerialNumber(std::move(sSerialNumber)),
      m_nChamberVolume(iChamberVolume), m_eAnalysisType(eType),
      m_tPurgeCount(AnalysisSetup().m_tPurgeCount),
      m_tEquilibrationMode(AnalysisSetup().m_tEquilibrationMode),
      m_tEquilibrationRate(AnalysisSetup().m_tEquilibrationRate),
      m_tIntervalTime(AnalysisSetup().m_tIntervalTime)
{
}

// Sample mass, cup volume and plumbing direction reach the calculator here, and the result methods
// do not refresh them. The cell and expansion volumes set here are fetched again before each
// result.
void CCollectedData::SetAnalysisParameters(SAnalysisParameters const& p)
{
    SCalibrationDataSetup const& setup = CalibrationSetup();
    m_Calculator.SetCellVolume(setup.GetCellVolume(p.m_eSampleCup));
    m_Calculator.SetExpansionVolume(setup.GetExpansionVolume(p.m_eSampleCup));
    m_Calculator.SetReversedExpansion(setup.m_fReversedPlumbing);
    m_Calculator.SetSampleMass(p.m_tSampleMass.GetValue());
    m_Calculator.SetVolumeOffset(p.GetCupVolume());
    m_Parameters = p;
}

// The precision choice and its tolerance are copied at the start, so a change to the set-up during
// the run does not move the goal that UpdateRunPrecision tests.
void CCollectedData::SetBeginningOfAnalysis(NOperation::EOperation eOperation)
{
    SAnalysisParametersSetup const& setup = AnalysisSetup();
    m_fUseRunPrecision = setup.m_tUseRunPrecision.GetValue() == NNamedValues::eYes;
    m_dRunPrecisionTolerance = setup.m_tRunPrecision.GetValue();
    m_tStartTime.SetToNow();
    m_tStartDate.SetToNow();
    CCollectedCycles::SetBeginningOfAnalysis(eOperation);
}

void CCollectedData::SetEndToNow()
{
    m_tEndTime.SetToNow();
    m_tEndDate.SetToNow();
}

// The end is stamped again with each reading, so a run that breaks off still carries the time of
// its last cycle.
void CCollectedData::AddDataPoint(double dP1, double dP2, double dTemperature,
                                  CTimeInterval elapsed)
{
    CCollectedCycles::AddDataPoint(dP1, dP2, dTemperature, elapsed.m_ulMs);
    SetEndToNow();
}

// Called first by the volume, density and specific gravity methods. It changes the calculator
// although the method is const, so the same readings give other volumes after a new calibration.
void CCollectedData::UpdateCalibrationVolumes() const
{
    SCalibrationDataSetup const& setup = CalibrationSetup();
    m_Calculator.SetCellVolume(setup.GetCellVolume(Insert()));
    m_Calculator.SetExpansionVolume(setup.GetExpansionVolume(Insert()));
}

double CCollectedData::Volume(int i) const
{
    UpdateCalibrationVolumes();
    return m_Calculator.Volume(P1(i), P2(i));
}

double CCollectedData::Density(int i) const
{
    UpdateCalibrationVolumes();
    return m_Calculator.Density(P1(i), P2(i));
}

double CCollectedData::SpecificGravity(int i) const
{
    UpdateCalibrationVolumes();
    if (!FixIndex(i))
        return 0.0;
    return m_Calculator.SpecificGravity(P1(i), P2(i), Temperature(i));
}

// Volumes are worked out for all cycles and the exclusion flags are applied afterwards, so both
// vectors must keep one entry per cycle in the same order.
CNumDistribution CCollectedData::VolumeDistribution() const
{
    UpdateCalibrationVolumes();
    return CCalcDensoraCore::Statistics(m_Calculator.Volume(m_vP1, m_vP2), m_vExcluded);
}

CNumDistribution CCollectedData::DensityDistribution() const
{
    UpdateCalibrationVolumes();
    return CCalcDensoraCore::Statistics(m_Calculator.Density(m_vP1, m_vP2), m_vExcluded);
}

CNumDistribution CCollectedData::SpecificGravityDistribution() const
{
    UpdateCalibrationVolumes();
    return CCalcDensoraCore::Statistics(m_Calculator.SpecificGravity(m_vP1, m_vP2, m_vTemperature),
                                        m_vExcluded);
}

// Precision is reached when the last five volumes all lie within the tolerance of the last one.
// With fewer than five cycles nothing is excluded and the answer is no.
void CCollectedData::UpdateRunPrecision()
{
    m_fRunPrecisionReached = false;
    if (m_nCycles < 5)
        return;
    // Leaves the newest five cycles in the statistics: with 7 cycles, 0 and 1 are excluded and 2
    // to 6 remain. This happens before the test, so older cycles are out even when precision is
    // not reached. Flags are set here but not cleared.
    for (int i = 0; i <= m_nCycles - 6; ++i)
        m_vExcluded[Index(i)] = true;
    // The tolerance is a percentage of the cell volume, not of the sample's volume: a cell of 150
    // and a tolerance of 0.02 allow a difference of 0.03.
    double const dTolerance =
        CalibrationSetup().GetCellVolume(Insert()) * m_dRunPrecisionTolerance / 100.0;
    double const dLast = Volume(-1);
    for (int i = m_nCycles - 5; i < m_nCycles; ++i)
        if (std::fabs(Volume(i) - dLast) > dTolerance)
            return;
    m_fRunPrecisionReached = true;
}

// Builds the foam calculator that fits the run's method and fills it from the data set. The caller
// owns the result, and gets null for a method that has no case below.
std::unique_ptr<CCalcSpumex> CCollectedData::GetSpumexCalculator() const
{
    SAnalysisParameters const& p = m_Parameters;
    int const iMethod = AnalysisMethod();
    std::unique_ptr<CCalcSpumex> pCalc;
    CCalcSpumexMethodA* pA = nullptr;
    switch (iMethod)
    {
    case NAnalysisMethod::eCorrByCellDims:
    {
        auto pMethodA = std::make_unique<CCalcSpumexMethodA>();
        // A second, non-owning pointer to the same object, kept because the active area and the
        // cut cell volume are set through this type. It stays null for the other methods, hence
        // the tests further down, and it remains valid after the move because only the ownership
        // changes hands.
        pA = pMethodA.get();
        pCalc = std::move(pMethodA);
        break;
    }
    case NAnalysisMethod::eCompressibilityTest:
        pCalc = std::make_unique<CCalcSpumexMethodD>();
        break;
    case NAnalysisMethod::eCorrByRecutting:
    case NAnalysisMethod::eNoCorrection:
    case NAnalysisMethod::eCellFractureTest:
        pCalc = std::make_unique<CCalcSpumex>();
        break;
    default:
        return nullptr;
    }
    CCalcSpumex& c = *pCalc;
    c.m_dPi = 3.141592653589793;
    c.m_dSampleMass = p.m_tSampleMass.GetValue();

    // With 4301 the volume and area are taken as entered; with another value they are worked out
    // from the shape's dimensions and the number of pieces.
    if (p.m_tSampleVolumeBy.GetValue() == 4301)
    {
        c.m_dGeometricVolume = p.m_tGeometricVolume.GetValue();
        if (pA)
            pA->m_dActiveArea = p.m_tActiveArea.GetValue();
    }
    else
    {
        double const n = p.m_tNumberOfPieces.GetValue();
        double dArea = 0;
        switch (static_cast<std::int32_t>(p.m_tShapeType.GetValue()))
        {
        case 4401: // cylinder
        {
            double const d = p.m_tCylinderDiameter.GetValue();
            double const h = p.m_tCylinderHeight.GetValue();
            c.m_iNumberOfPieces = p.m_tNumberOfPieces.GetValue();
            c.m_dCylinderDiameter = d;
            c.m_dCylinderHeight = h;
            c.m_dGeometricVolume = c.m_dPi * 0.25 * d * d * h * n;
            // Wall plus the end faces that are not skins. One piece with diameter 2, height 3 and
            // one skin gives 18.85 + 3.14 = 21.99, and its volume is 9.42. Skins reduce the area
            // but not the volume.
            dArea =
                (d * c.m_dPi * h + (2 - p.m_tCylinderSkins.GetValue()) * c.m_dPi * 0.25 * d * d) *
                n;
            break;
        }
        case 4400: // cube
        {
            double const e = p.m_tEdgeLength.GetValue();
            c.m_iNumberOfPieces = p.m_tNumberOfPieces.GetValue();
            c.m_dEdgeLength = e;
            c.m_dGeometricVolume = e * e * e * n;
            // Three cubes of edge 2 with one skin each give 5 * 4 * 3 = 60, with a volume of 24.
            dArea = (6 - p.m_tCubeSkins.GetValue()) * e * e * n;
            break;
        }
        case 4402: // rectangular solid
        {
            double const L = p.m_tLongestEdge.GetValue();
            double const S = p.m_tShortestEdge.GetValue();
            double const R = p.m_tRemainingEdge.GetValue();
            c.m_iNumberOfPieces = p.m_tNumberOfPieces.GetValue();
            c.m_dLongestEdge = L;
            c.m_dShortestEdge = S;
            c.m_dRemainingEdge = R;
            c.m_dGeometricVolume = L * S * R * n;
            // Each skin count belongs to one pair of faces: small to S * R, large to L * R,
            // remaining to L * S. Edges of 4, 2 and 3 with one large skin give 12 + 12 + 16 = 40
            // for one piece. Exchanging two counts would give a wrong area without any error.
            dArea = ((2 - p.m_tSmallSkins.GetValue()) * S * R +
                     (2 - p.m_tLargeSkins.GetValue()) * L * R +
                     (2 - p.m_tRemainingSkins.GetValue()) * L * S) *
                    n;
            break;
        }
        default:
            break;
        }
        if (pA)
            pA->m_dActiveArea = dArea;
    }

    // The wall density comes from the set-up and not from the data set, so a run loaded again is
    // corrected with the value that is set now.
    c.m_dCellWallDensity = AnalysisSetup().m_tCellWallDensity.GetValue();
    // Must come after the area is set above, because both formulas multiply by it. A chord length
    // of 0.057 with an area of 40 gives 0.057 * 40 / 1.14 = 2.
    if (pA)
    {
        // The set-up's current choice decides, with the data set's own lengths.
        switch (static_cast<std::int32_t>(AnalysisSetup().m_tMeasureCellBy.GetValue()))
        {
        case 4500:
            pA->m_dCutCellVolume = p.m_tChordLength.GetValue() * pA->m_dActiveArea / 1.14;
            break;
        case 4501:
            pA->m_dCutCellVolume = p.m_tCellDiameter.GetValue() * pA->m_dActiveArea / 1.4515;
            break;
        default:
            break;
        }
    }
    return pCalc;
}

// Translates the choices of files below version 2 from the older numbering. It must run once the
// whole file is read, since the operation is the last field.
void CCollectedData::MapNamedParameters()
{
    namespace NOld = NCompatibilityNamedValues;
    NNamedValues::MapNamedValue(m_Parameters.m_tAnalysisMethod, NOld::eSpumexMethodFirst);
    NNamedValues::MapNamedValue(m_Parameters.m_tSampleVolumeBy, NOld::eSampleVolumeFirst);
    NNamedValues::MapNamedValue(m_Parameters.m_tShapeType, NOld::eShapeFirst);
    NNamedValues::MapNamedValue(m_Parameters.m_tMeasureCellBy, NOld::eMeasureCellByFirst);
    NNamedValues::MapNamedValue(m_tEquilibrationMode, NOld::eP1P2EndFirst);
    // The operation has an enumeration of its own, so it passes through a temporary of the type
    // that the mapping changes, and is then written back.
    auto eOperation = static_cast<NNamedValues::EValue>(m_eOperation);
    NNamedValues::MapNamedValue(eOperation,
                                static_cast<NNamedValues::EValue>(NOperation::eAnalysis),
                                NOld::eOperationFirst);
    m_eOperation = static_cast<NOperation::EOperation>(eOperation);
}

namespace
{
char const s_szVersionLabel[] = "Collected Data Version";
// Written when no version is asked for, and also the highest version that ReadDataFile accepts as
// sound.
int const s_iCurrentVersion = 3;
std::size_t const s_uiKeptRuns = 5;
// The order in which runs began, oldest first, one name per entry, each ended by NUL (a
// sample ID may hold a line feed). Hidden like the temporary files: no run is named so.
char const s_szOrderFileName[] = ".data-order";
// The leading dot makes IsHidden true for a temporary file that a power failure left behind, so it
// is not listed, counted or loaded as a run.
char const s_szTemporaryPrefix[] = ".~";

bool IsHidden(std::string_view svName)
{
    return !svName.empty() && svName.front() == '.';
}

// Six significant digits, with a point whatever the locale: 123.456789 becomes 123.457 and 1234567
// becomes 1.23457e+06. A value read back from a file is therefore the rounded one.
void AppendDouble(std::string& s, double d)
{
    char ac[64];
    auto const result = std::to_chars(ac, ac + sizeof ac, d, std::chars_format::general, 6);
    s.append(ac, result.ptr);
}

template <class T> void AppendLine(std::string& s, T t)
{
    if constexpr (std::is_floating_point_v<T>)
        AppendDouble(s, t);
    else
        s += std::to_string(t);
    s += '\n';
}

// The text is not escaped. Line feeds survive, because ReadQuoted takes whatever stands before the
// next quote.
void AppendQuoted(std::string& s, std::string const& sText)
{
    s += '"';
    s += sText;
    s += "\"\n";
}

// Three readings look like "3 [ 1.5 1.6 1.7 ]", and flags are written as 0 or 1. An element takes
// at least two bytes, a digit and the space after it, and the size check in ReadVector relies on
// that.
template <class T> void AppendVector(std::string& s, CNumVector<T> const& v)
{
    s += std::to_string(v.Size());
    s += " [ ";
    for (std::uint32_t i = 0; i < v.Size(); ++i)
    {
        if constexpr (std::is_floating_point_v<T>)
            AppendDouble(s, v[i]);
        else
            s += std::to_string(static_cast<unsigned long>(v[i]));
        s += ' ';
    }
    s += "]\n";
}

std::string FileNameOf(std::string const& sPath)
{
    std::size_t const uiSlash = sPath.rfind('/');
    return uiSlash == std::string::npos ? sPath : sPath.substr(uiSlash + 1);
}

// A bare name gives ".", so the temporary file is created in the same folder as its target and the
// rename does not cross file systems.
std::string FolderOf(std::string const& sPath)
{
    std::size_t const uiSlash = sPath.rfind('/');
    return uiSlash == std::string::npos ? std::string(".") : sPath.substr(0, uiSlash);
}

// A write may take only part of the text, so the loop goes on from where it stopped. An
// interrupted call is repeated, while a result of 0 counts as failure, since repeating it could
// loop forever.
bool WriteAll(int fd, std::string const& sText)
{
    char const* p = sText.data();
    std::size_t uiLeft = sText.size();
    while (uiLeft > 0)
    {
        ssize_t const n = write(fd, p, uiLeft);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        uiLeft -= static_cast<std::size_t>(n);
    }
    return true;
}

// Written beside the file under a hidden name, flushed to storage and renamed over it: a
// power failure leaves the old file or the new one, never a part of either.
bool ReplaceFile(std::string const& sPath, std::string const& sText)
{
    std::string const sFolder = FolderOf(sPath);
    std::string sTemporary = sFolder;
    sTemporary += '/';
    sTemporary += s_szTemporaryPrefix;
    sTemporary += FileNameOf(sPath);
    // Truncation clears what an earlier, interrupted save may have left under the same temporary
    // name.
    int const fd = open(sTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool fDone = WriteAll(fd, sText) && fsync(fd) == 0;
    // The close stands on the left of the && so that the descriptor is released even when writing
    // has failed. An error reported by the close itself also counts as a failed save.
    fDone = close(fd) == 0 && fDone;
    if (fDone)
        fDone = rename(sTemporary.c_str(), sPath.c_str()) == 0;
    if (!fDone)
    {
        // The unlink may overwrite errno, and SaveDataFile reports that number as the reason for
        // the failure.
        int const iError = errno;
        (void)unlink(sTemporary.c_str());
        errno = iError;
        return false;
    }
    // Flushing the folder makes the rename itself last through a power failure. Its outcome is
    // ignored, because the new file is already in place by then.
    int const fdFolder = open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0)
    {
        (void)fsync(fdFolder);
        (void)close(fdFolder);
    }
    return true;
}

// A missing order file gives an empty list, and OrderedFiles then sorts the whole folder as
// unknown files.
std::vector<std::string> ReadOrder(CDirectory const& dir)
{
    std::vector<std::string> vNames;
    std::ifstream in(dir.PathTo(s_szOrderFileName), std::ios::binary);
    std::string sName;
    while (std::getline(in, sName, '\0'))
        if (!sName.empty())
            vNames.push_back(sName);
    return vNames;
}

// Every run file of the folder, oldest first: the files the order names, in its order,
// after those it does not know (from before it, by modification time).
std::vector<std::string> OrderedFiles(CDirectory const& dir)
{
    std::vector<SDirectoryEntry> vListing = dir.GetListing();
    std::erase_if(vListing, [&dir](SDirectoryEntry const& e)
                  { return IsHidden(e.m_sName) || !dir.FileExists(e.m_sName); });
    std::vector<std::string> const vOrder = ReadOrder(dir);
    auto const known = [&vOrder](std::string const& sName)
    { return std::find(vOrder.begin(), vOrder.end(), sName) != vOrder.end(); };
    std::vector<SDirectoryEntry> vUnknown;
    for (SDirectoryEntry const& e : vListing)
        if (!known(e.m_sName))
            vUnknown.push_back(e);
    std::stable_sort(vUnknown.begin(), vUnknown.end());
    std::vector<std::string> vNames;
    for (SDirectoryEntry const& e : vUnknown)
        vNames.push_back(e.m_sName);
    // Names whose file has gone are dropped, and a repeated name counts once. With an order of A,
    // B, C, a deleted B and an unlisted X, the result is X, A, C.
    for (std::string const& sName : vOrder)
    {
        bool const fPresent =
            std::any_of(vListing.begin(), vListing.end(),
                        [&sName](SDirectoryEntry const& e) { return e.m_sName == sName; });
        if (fPresent && std::find(vNames.begin(), vNames.end(), sName) == vNames.end())
            vNames.push_back(sName);
    }
    return vNames;
}

// The run just begun becomes the newest; run files beyond the newest five go, the two
// calibration files neither counted nor deleted.
void RecordNewRun(CDirectory const& dir, std::string const& sName)
{
    std::vector<std::string> vNames = OrderedFiles(dir);
    // Removing the name before adding it moves a run that was started again to the newest place,
    // without listing it twice.
    std::erase(vNames, sName);
    vNames.push_back(sName);
    std::size_t uiRuns = 0;
    // Counts the runs first, so that the next loop can delete from the oldest end until five
    // remain. With seven runs the count goes from 7 to 5 and the two oldest files go.
    for (auto it = vNames.rbegin(); it != vNames.rend(); ++it)
        if (!IsCalibrationFile(SDirectoryEntry{*it, 0}))
            ++uiRuns;
    std::vector<std::string> vKept;
    for (std::string const& s : vNames)
    {
        bool const fCalibration = IsCalibrationFile(SDirectoryEntry{s, 0});
        // A file that could not be deleted still leaves the order. The next call finds it as an
        // unknown file, puts it among the oldest and tries again.
        if (!fCalibration && uiRuns > s_uiKeptRuns)
        {
            (void)unlink(dir.PathTo(s).c_str());
            --uiRuns;
            continue;
        }
        vKept.push_back(s);
    }
    std::string sText;
    for (std::string const& s : vKept)
    {
        sText += s;
        sText += '\0';
    }
    (void)ReplaceFile(dir.PathTo(s_szOrderFileName), sText);
}

template <class T> void Read(std::istream& in, T& t)
{
    in >> t;
}

// Starts from the present value. Malformed text stores 0 and sets the fail bit, after which the
// extractions that follow do nothing and their fields keep what they had.
template <class F> void ReadValue(std::istream& in, F& f)
{
    auto t = f.GetValue();
    in >> t;
    f.SetValue(t);
}

void ReadChoice(std::istream& in, TChoice& t)
{
    auto i = static_cast<std::int32_t>(t.GetValue());
    in >> i;
    t.SetValue(static_cast<NNamedValues::EValue>(i));
}

// Up to and past the next '"', then the text up to the next '"'.
void ReadQuoted(std::istream& in, SZDescription& t)
{
    in.ignore(std::numeric_limits<std::streamsize>::max(), '"');
    if (!in || in.eof())
    {
        // Reaching the end while skipping sets only the end bit, so the fail bit is added by hand;
        // ReadDataFile judges the file by it.
        in.setstate(std::ios::failbit);
        return;
    }
    std::string s;
    std::getline(in, s, '"');
    // The end bit is set here only when the closing quote is missing. A quote that is the very
    // last byte stops the read before the end is noticed. The target keeps its old text on
    // failure.
    if (in.eof())
    {
        in.setstate(std::ios::failbit);
        return;
    }
    t.SetValue(std::move(s));
}

// A failed stream reports a negative position, which counts as nothing left. The min keeps the
// unsigned subtraction from wrapping round.
std::size_t BytesLeft(std::istream& in, std::size_t uiSize)
{
    std::streamoff const pos = in.tellg();
    return pos < 0 ? 0 : uiSize - std::min(uiSize, static_cast<std::size_t>(pos));
}

// "count [ e e ... ]"; a count the rest of the file cannot hold (two bytes an element)
// fails the stream before anything is allocated.
template <class T> void ReadVector(std::istream& in, CNumVector<T>& v, std::size_t uiSize)
{
    std::uint32_t uiCount = 0;
    if (!(in >> uiCount))
        return;
    // With 100 bytes left a count of 50 passes and 51 is refused. The target vector is then left
    // as it was.
    if (uiCount > BytesLeft(in, uiSize) / 2)
    {
        in.setstate(std::ios::failbit);
        return;
    }
    CNumVector<T> read(uiCount);
    // Zeroed first, because a list that breaks off halfway is still handed over at the end, and
    // its unread elements must hold a defined value.
    std::fill(read.Data(), read.Data() + uiCount, T{});
    char c = 0;
    if (!(in >> c) || c != '[')
        in.setstate(std::ios::failbit);
    for (std::uint32_t i = 0; i < uiCount && in; ++i)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Read as a number so that any value other than 0 counts as true; extracting a bool
            // directly would fail on a 2.
            int iFlag = 0;
            in >> iFlag;
            read[i] = iFlag != 0;
        }
        else
            in >> read[i];
    }
    if (in && (!(in >> c) || c != ']'))
        in.setstate(std::ios::failbit);
    v = std::move(read);
}

// n elements, those there kept, the rest 0.
template <class T> bool FitVector(CNumVector<T>& v, std::uint32_t n)
{
    if (v.Size() == n)
        return true;
    CNumVector<T> fitted(n);
    std::fill(fitted.Data(), fitted.Data() + n, T{});
    std::copy(v.Data(), v.Data() + std::min(n, v.Size()), fitted.Data());
    v = std::move(fitted);
    return false;
}
} // namespace

CDataDirectory CCollectedData::DataDirectory() const
{
    if (m_Root)
        return CDataDirectory(m_sModel, FolderName(), *m_Root);
    return CDataDirectory(m_sModel, FolderName());
}

// Version 0 stands for the current one. Versions 1 and 2 leave out the cup mass and density, just
// as the reader expects them only above 2. The fields carry no names, so a new or moved line needs
// a new version number and the same change in ReadDataFile.
std::string CCollectedData::FormatDataFile(int iVersion) const
{
    SAnalysisParameters const& p = m_Parameters;
    std::string s =
        MakeVersionString(s_szVersionLabel, iVersion == 0 ? s_iCurrentVersion : iVersion);
    s += '\n';
    s += MakeSectionHeading("Analysis Parameters");
    AppendQuoted(s, p.m_tSampleID.GetValue());
    AppendQuoted(s, p.m_tDescription1.GetValue());
    AppendQuoted(s, p.m_tDescription2.GetValue());
    AppendLine(s, p.m_tSampleMass.GetValue());
    if (iVersion == 0 || iVersion >= 3)
    {
        AppendLine(s, p.m_tCupMass.GetValue());
        AppendLine(s, p.m_tCupDensity.GetValue());
    }
    AppendLine(s, p.m_tCalStdVolume.GetValue());
    AppendLine(s, p.m_eSampleCup);
    AppendLine(s, static_cast<std::int32_t>(p.m_tAnalysisMethod.GetValue()));
    s += '\n';
    s += MakeSectionHeading("Spumex Parameters");
    AppendLine(s, static_cast<std::int32_t>(p.m_tShapeType.GetValue()));
    AppendLine(s, static_cast<std::int32_t>(p.m_tSampleVolumeBy.GetValue()));
    AppendLine(s, static_cast<std::int32_t>(p.m_tMeasureCellBy.GetValue()));
    for (DLength const* pt : {&p.m_tEdgeLength, &p.m_tCylinderDiameter, &p.m_tCylinderHeight,
                              &p.m_tLongestEdge, &p.m_tShortestEdge, &p.m_tRemainingEdge})
        AppendLine(s, pt->GetValue());
    for (TFormattedValue<int> const* pt :
         {&p.m_tNumberOfPieces, &p.m_tCubeSkins, &p.m_tCylinderSkins, &p.m_tSmallSkins,
          &p.m_tLargeSkins, &p.m_tRemainingSkins})
        AppendLine(s, pt->GetValue());
    AppendLine(s, p.m_tGeometricVolume.GetValue());
    AppendLine(s, p.m_tActiveArea.GetValue());
    AppendLine(s, p.m_tChordLength.GetValue());
    AppendLine(s, p.m_tCellDiameter.GetValue());
    for (DPressure const* pt : {&p.m_tInitialPressure, &p.m_tPressureIncrement, &p.m_tFinalPressure,
                                &p.m_tLowPressure, &p.m_tFracturePressure})
        AppendLine(s, pt->GetValue());
    s += '\n';
    s += MakeSectionHeading("Header Information");
    // Written without quotes and read back as a single word, as are the dates and times below. A
    // blank inside one of them would shift the fields that follow.
    s += m_sSerialNumber;
    s += '\n';
    AppendLine(s, m_nChamberVolume);
    AppendLine(s, m_tPurgeCount.GetValue());
    AppendLine(s, static_cast<std::int32_t>(m_tEquilibrationMode.GetValue()));
    AppendLine(s, m_tEquilibrationRate.GetValue());
    AppendLine(s, m_tIntervalTime.GetValue());
    s += m_tStartDate.GetValueString();
    s += '\n';
    s += m_tStartTime.GetValueString(true, true);
    s += '\n';
    s += m_tEndDate.GetValueString();
    s += '\n';
    s += m_tEndTime.GetValueString(true, true);
    s += '\n';
    AppendLine(s, m_dEndTemperature);
    s += '\n';
    s += MakeSectionHeading("Data");
    AppendLine(s, m_nCycles);
    AppendVector(s, m_vP1);
    AppendVector(s, m_vP2);
    AppendVector(s, m_vTemperature);
    AppendVector(s, m_vElapsedTime);
    AppendVector(s, m_vExcluded);
    AppendLine(s, static_cast<std::int32_t>(m_eOperation));
    return s;
}

bool CCollectedData::SaveDataFile(std::string const& sPath, int iVersion) const
{
    // A '"' would end the text early and shift every line after it.
    for (SZDescription const* pt :
         {&m_Parameters.m_tSampleID, &m_Parameters.m_tDescription1, &m_Parameters.m_tDescription2})
        if (pt->GetValue().find('"') != std::string::npos)
            return false;
    if (sPath.empty())
        return false;
    if (!ReplaceFile(sPath, FormatDataFile(iVersion)))
    {
        NSysRootReport::CannotWrite(m_Root ? *m_Root : CSysRoot(), "data file", sPath, errno);
        return false;
    }
    // Remembered only after a successful write, so that the other overload can save the run to the
    // same file again.
    m_sDataFilePath = sPath;
    return true;
}

bool CCollectedData::SaveDataFile(bool fNewFile, int iVersion) const
{
    for (SZDescription const* pt :
         {&m_Parameters.m_tSampleID, &m_Parameters.m_tDescription1, &m_Parameters.m_tDescription2})
        if (pt->GetValue().find('"') != std::string::npos)
            return false;
    CDataDirectory const dir = DataDirectory();
    CSysRoot const root = m_Root ? *m_Root : CSysRoot();
    if (dir.GetPlace().empty())
    {
        NSysRootReport::CannotWrite(root, "data folder", dir.GetPath(),
                                    root.Refusal(dir.GetPath()));
        return false;
    }
    std::string sPath;
    bool fNewRun = fNewFile;
    // The two calibration kinds each have a fixed file that is overwritten. Another run goes back
    // to the file it already has, unless a new one is asked for. Without a known path it gets a
    // fresh name from the sample ID and counts as a new run even if fNewFile is false.
    switch (m_eAnalysisType)
    {
    case eOffsetCalibration:
        sPath = dir.OffsetCalibrationFilePath();
        break;
    case eSlopeCalibration:
        sPath = dir.SlopeCalibrationFilePath();
        break;
    default:
        if (!fNewFile && !m_sDataFilePath.empty())
            sPath = m_sDataFilePath;
        else
        {
            std::string sBase = TrimSpaces(m_Parameters.m_tSampleID.GetValue());
            // Hidden names belong to the folder's own bookkeeping.
            if (IsHidden(sBase))
                sBase.insert(0, 1, '_');
            sPath = dir.MakeUniqueFilePath(sBase);
            fNewRun = true;
        }
        break;
    }
    if (sPath.empty())
    {
        NSysRootReport::CannotWrite(root, "data file in", dir.GetPath(),
                                    "its path is refused under the root folder");
        return false;
    }
    if (!SaveDataFile(sPath, iVersion))
        return false;
    // Done after the file is written, so a save that fails deletes no older run.
    if (fNewRun)
        RecordNewRun(dir, FileNameOf(sPath));
    return true;
}

bool CCollectedData::LoadDataFile(std::string const& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    if (!file)
        return false;
    // The whole file is taken into memory, which gives the size against which the counts in it are
    // checked. The path is kept even if the content proves damaged.
    std::string const sText{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream in(sText);
    m_sDataFilePath = sPath;
    return ReadDataFile(in, sText.size());
}

// Reads on after an error instead of stopping, so a false result can leave the object partly
// filled, though with vectors that match the cycle count. The caller has to decide whether to use
// it.
bool CCollectedData::ReadDataFile(std::istream& in, std::size_t uiSize)
{
    SAnalysisParameters& p = m_Parameters;
    SkipSectionHeading(in);
    int const iVersion = ReadVersion(in, s_szVersionLabel);
    // A version outside 0 to 3 marks the file as unsound, but its fields are still read.
    bool fSound = iVersion >= 0 && iVersion <= s_iCurrentVersion;
    ReadQuoted(in, p.m_tSampleID);
    ReadQuoted(in, p.m_tDescription1);
    ReadQuoted(in, p.m_tDescription2);
    ReadValue(in, p.m_tSampleMass);
    if (iVersion > 2)
    {
        ReadValue(in, p.m_tCupMass);
        ReadValue(in, p.m_tCupDensity);
    }
    ReadValue(in, p.m_tCalStdVolume);
    Read(in, p.m_eSampleCup);
    ReadChoice(in, p.m_tAnalysisMethod);
    SkipSectionHeading(in);
    ReadChoice(in, p.m_tShapeType);
    ReadChoice(in, p.m_tSampleVolumeBy);
    ReadChoice(in, p.m_tMeasureCellBy);
    for (DLength* pt : {&p.m_tEdgeLength, &p.m_tCylinderDiameter, &p.m_tCylinderHeight,
                        &p.m_tLongestEdge, &p.m_tShortestEdge, &p.m_tRemainingEdge})
        ReadValue(in, *pt);
    for (TFormattedValue<int>* pt : {&p.m_tNumberOfPieces, &p.m_tCubeSkins, &p.m_tCylinderSkins,
                                     &p.m_tSmallSkins, &p.m_tLargeSkins, &p.m_tRemainingSkins})
        ReadValue(in, *pt);
    ReadValue(in, p.m_tGeometricVolume);
    ReadValue(in, p.m_tActiveArea);
    ReadValue(in, p.m_tChordLength);
    ReadValue(in, p.m_tCellDiameter);
    for (DPressure* pt : {&p.m_tInitialPressure, &p.m_tPressureIncrement, &p.m_tFinalPressure,
                          &p.m_tLowPressure, &p.m_tFracturePressure})
        ReadValue(in, *pt);
    SkipSectionHeading(in);
    Read(in, m_sSerialNumber);
    Read(in, m_nChamberVolume);
    ReadValue(in, m_tPurgeCount);
    ReadChoice(in, m_tEquilibrationMode);
    ReadValue(in, m_tEquilibrationRate);
    ReadValue(in, m_tIntervalTime);
    std::string sWord;
    // Start date, start time, end date and end time, in the order they were written. A word that
    // does not parse makes the result false without stopping the read, while a missing word ends
    // the loop and leaves the fail bit set.
    for (int i = 0; i < 4; ++i)
    {
        sWord.clear();
        if (!(in >> sWord))
            break;
        bool const fRead = i == 0   ? m_tStartDate.SetValueString(sWord)
                           : i == 1 ? m_tStartTime.SetValueString(sWord)
                           : i == 2 ? m_tEndDate.SetValueString(sWord)
                                    : m_tEndTime.SetValueString(sWord);
        fSound = fSound && fRead;
    }
    Read(in, m_dEndTemperature);
    SkipSectionHeading(in);
    // A count that does not read (one beyond the int's range reads as its largest value)
    // is no count: nothing is made for it.
    if (!(in >> m_nCycles))
        m_nCycles = 0;
    else
    {
        auto const uiCycles = static_cast<std::uint32_t>(std::max(m_nCycles, 0));
        // Every cycle needs some bytes of the file.
        if (uiCycles > BytesLeft(in, uiSize) / 2)
        {
            m_nCycles = 0;
            in.setstate(std::ios::failbit);
        }
        // Emptied first so that the refit gives zeros and not readings from an earlier load. These
        // zeros remain where a vector's count is refused below.
        FitVector(m_vP1, 0);
        FitVector(m_vP2, 0);
        FitVector(m_vTemperature, 0);
        FitVector(m_vElapsedTime, 0);
        FitVector(m_vExcluded, 0);
        FitVector(m_vP1, static_cast<std::uint32_t>(std::max(m_nCycles, 0)));
        FitVector(m_vP2, static_cast<std::uint32_t>(std::max(m_nCycles, 0)));
        FitVector(m_vTemperature, static_cast<std::uint32_t>(std::max(m_nCycles, 0)));
        FitVector(m_vElapsedTime, static_cast<std::uint32_t>(std::max(m_nCycles, 0)));
        FitVector(m_vExcluded, static_cast<std::uint32_t>(std::max(m_nCycles, 0)));
    }
    ReadVector(in, m_vP1, uiSize);
    ReadVector(in, m_vP2, uiSize);
    ReadVector(in, m_vTemperature, uiSize);
    ReadVector(in, m_vElapsedTime, uiSize);
    ReadVector(in, m_vExcluded, uiSize);
    auto iOperation = static_cast<std::int32_t>(m_eOperation);
    in >> iOperation;
    m_eOperation = static_cast<NOperation::EOperation>(iOperation);
    // Tested after the last field, so one check covers the extractions above, whose fail bit stays
    // set once raised.
    fSound = fSound && !in.fail();
    if (iVersion < 2)
        MapNamedParameters();
    // The cycles and the vectors agree whatever the file said, so no index runs past them.
    auto const uiCycles = static_cast<std::uint32_t>(std::max(m_nCycles, 0));
    bool fFits = FitVector(m_vP1, uiCycles);
    // The call stands on the left of the && so that each vector is fitted even after an earlier
    // one did not match.
    fFits = FitVector(m_vP2, uiCycles) && fFits;
    fFits = FitVector(m_vTemperature, uiCycles) && fFits;
    fFits = FitVector(m_vElapsedTime, uiCycles) && fFits;
    fFits = FitVector(m_vExcluded, uiCycles) && fFits;
    return fSound && fFits;
}

// Index 0 is the newest: with five files, 0 loads the last name in the order and 4 the first.
// Calibration files are in the same list, so they take up an index where they share the folder.
bool CCollectedData::LoadDataFile(int iIndex)
{
    if (FolderName().empty() || iIndex < 0)
        return false;
    CDataDirectory const dir = DataDirectory();
    std::vector<std::string> const vNames = OrderedFiles(dir);
    auto const uiIndex = static_cast<std::size_t>(iIndex);
    if (vNames.size() <= uiIndex)
        return false;
    return LoadDataFile(dir.PathTo(vNames[vNames.size() - 1 - uiIndex]));
}
