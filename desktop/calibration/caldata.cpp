/*
 * Holds a unit's calibration record and keeps the copies in memory, in the unit's file and in the
 * instrument in step. The constructor loads the file and merges the instrument's record by time
 * stamp. Later requests go out through m_wpOperFE, and replies come to RcvCalibration, which
 * compares them with the old record, announces the outcome, takes them over and saves. Pending
 * flags tell that method which requests a reply answers. Results of volume runs are separate parts
 * of the same file, one for each kind of run and insert, and pass through StoreResults and
 * LoadResults.
 */
#include "caldata.h"

#include "cupproperties.h"
#include "editfield.h"
#include "formdialog.h"
#include "instlog.h"
#include "msgbox.h"
#include "numstored.h"
#include "storedform.h"

#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

namespace
{
using S = CComOperTypes::SCalibration;

constexpr double s_dDefaultDensity = 2.7;

// Also catches a NaN, for which the comparison is false. The result is above zero in every case,
// so GetCupVolume can divide by it: a mass of 27 with density 0 gives 27 / 2.7 = 10.
double Density(double d)
{
    return d > 0.0 ? d : s_dDefaultDensity;
}

// The block keeps real numbers as the bits of a float, so a double loses precision here; WordFloat
// is the inverse.
std::uint32_t FloatWord(double d)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(d));
}

float WordFloat(std::uint32_t ul)
{
    return std::bit_cast<float>(ul);
}

CStr DateText(std::int32_t lTime, unsigned int uiNeverText)
{
    if (lTime == 0)
        return CStr(uiNeverText);
    return SDateTime(static_cast<TTime64>(lTime)).GetDateTimeText();
}

// The values that travel with a time stamp, in the order they are merged.
struct SStamped
{
    TWireField<float> m_Value;
    TWireField<std::int32_t> m_Time;
    std::size_t m_uiBase;
};

// Three values belong to the unit as a whole and have base 0; the two volumes repeat for each
// insert at that insert's base. MergeInstrumentCalibration compares exactly this list, so a new
// stamped value must be added here to be merged.
std::vector<SStamped> StampedValues()
{
    std::vector<SStamped> a = {{S::cfPressureOffset, S::clPressureOffsetTime, 0},
                               {S::cfPressureScale, S::clPressureScaleTime, 0},
                               {S::cfTemperatureOffset, S::clTemperatureOffsetTime, 0}};
    for (std::size_t ui = 0; ui < CCalData::eInserts; ++ui)
    {
        a.push_back({S::cfCellVolume, S::clCellVolumeTime, S::CupBase(ui)});
        a.push_back({S::cfExpansionVolume, S::clExpansionVolumeTime, S::CupBase(ui)});
    }
    return a;
}

// Compares the value by its bits, so a NaN equals itself while 0 and -0 differ. Value and stamp
// must both match, so a repeated calibration with the same result still counts as a change through
// its new time.
bool SameStamped(S const& a, S const& b, TWireField<float> value, TWireField<std::int32_t> time,
                 std::size_t uiBase = 0)
{
    return std::bit_cast<std::uint32_t>(a.Get(value, uiBase)) ==
               std::bit_cast<std::uint32_t>(b.Get(value, uiBase)) &&
           a.Get(time, uiBase) == b.Get(time, uiBase);
}

void WriteText(std::wostream& os, CStr const& s)
{
    os << s.Text();
}
} // namespace

CStr DefaultInsertName(int iNominalVolume, int iInsert)
{
    if (iInsert == 0)
        return CStr(L"None");
    if (iInsert < 0 || iInsert > 2)
        return CStr();
    switch (iNominalVolume)
    {
    case 1:
        // Nominal volume 1 has a single insert besides "None", so its insert 2 has no name, in
        // line with InsertCountForNominalVolume.
        return iInsert == 1 ? CStr(23907u) : CStr();
    case 10:
        return CStr(iInsert == 1 ? 23909u : 23908u);
    case 100:
        return CStr(iInsert == 1 ? 23911u : 23910u);
    default:
        return CStr(iInsert == 1 ? 23906u : 23905u);
    }
}

int InsertCountForNominalVolume(int iNominalVolume)
{
    return iNominalVolume == 1 ? 2 : 3;
}

// ---- results of a volume run ----

CCalVolumeResults::CCalVolumeResults() = default;

CCalVolumeResults::CCalVolumeResults(TFloats const& p1, TFloats const& p2,
                                     TFloats const& temperatures, TWords const& elapsed,
                                     TBytes const& excluded, SDateTime const& start,
                                     SDateTime const& end, double dCellVolume,
                                     double dExpansionVolume,
                                     CCalibAnalysisCond4170 const& conditions,
                                     CCupProperties const& cup, double dReferenceVolume)
    : m_bValid(1), m_dCellVolume(dCellVolume), m_dExpansionVolume(dExpansionVolume),
      m_dCupMass(cup.GetMass().GetValue()), m_dCupDensity(Density(cup.GetDensity().GetValue())),
      m_dReferenceVolume(dReferenceVolume), m_P1(p1), m_P2(p2), m_Temperatures(temperatures),
      m_Elapsed(elapsed), m_Excluded(excluded)
{
    // The positions are part of the stored form and the getters below read them by number: 0 and 1
    // the times, 3 and 4 the purges, 5 and 6 the cycles, 7 to 9 the equilibration.
    m_aulBlock = {static_cast<std::uint32_t>(start.GetTime()),
                  static_cast<std::uint32_t>(end.GetTime()),
                  0,
                  conditions.GetPurges().GetValue(),
                  FloatWord(conditions.GetPurgeFillPressure().GetValue()),
                  conditions.GetCycles().GetValue(),
                  FloatWord(conditions.GetCycleFillPressure().GetValue()),
                  static_cast<std::uint32_t>(conditions.GetEquilibrationMode()),
                  FloatWord(conditions.GetEquilibrationRate().GetValue()),
                  FloatWord(conditions.GetEquilibrationTime().GetValue())};
}

void CCalVolumeResults::Clear()
{
    m_dCellVolume = 1.0;
    m_dExpansionVolume = 1.0;
    m_dReferenceVolume = 1.0;
    m_dCupMass = 0.0;
    m_dCupDensity = s_dDefaultDensity;
    m_bValid = 0;
    m_aulBlock = {0,
                  0,
                  FloatWord(25.0),
                  5,
                  FloatWord(19.5),
                  5,
                  FloatWord(19.5),
                  0,
                  FloatWord(0.005),
                  FloatWord(10.0)};
}

std::uint32_t CCalVolumeResults::GetSize()
{
    // Of the fixed 102 bytes, 40 are the five doubles, 40 the ten words of the block and 1 the
    // valid flag. A run with five entries in each list takes 102 + 4 * 20 + 5 = 187 bytes.
    return 102 + 4 * (m_P1.Size() + m_P2.Size() + m_Temperatures.Size() + m_Elapsed.Size()) +
           m_Excluded.Size();
}

std::int16_t CCalVolumeResults::ReadBody(std::istream& is)
{
    // Everything is read into a separate object, so a short or damaged stream returns 0 and leaves
    // this one as it was.
    CCalVolumeResults read;
    read.m_P1.Read(is);
    read.m_P2.Read(is);
    read.m_Temperatures.Read(is);
    read.m_Elapsed.Read(is);
    read.m_Excluded.Read(is);
    bool fGood = is.good() && NNumStored::ReadLE(is, read.m_dCellVolume) &&
                 NNumStored::ReadLE(is, read.m_dExpansionVolume);
    // Records before version 2 hold no cup mass or density; the next value in them is the
    // reference volume.
    if (GetStoredVersion() >= 2)
        fGood = fGood && NNumStored::ReadLE(is, read.m_dCupMass) &&
                NNumStored::ReadLE(is, read.m_dCupDensity);
    else
        read.m_dCupDensity = s_dDefaultDensity;
    fGood = fGood && NNumStored::ReadLE(is, read.m_dReferenceVolume) &&
            NStored::ReadU8(is, read.m_bValid);
    for (std::uint32_t& ul : read.m_aulBlock)
        fGood = fGood && NStored::ReadU32(is, ul);
    if (!fGood || !is.good())
        return 0;
    // The assignment would bring in the fresh object's version, so this object's own is put back
    // after it.
    std::uint8_t const ubVersion = m_ubVersion;
    *this = read;
    m_ubVersion = ubVersion;
    return 1;
}

std::int16_t CCalVolumeResults::WriteBody(std::ostream& os)
{
    m_P1.Write(os);
    m_P2.Write(os);
    m_Temperatures.Write(os);
    m_Elapsed.Write(os);
    m_Excluded.Write(os);
    // Same order as ReadBody expects from version 2 on; the two must change together.
    for (double d :
         {m_dCellVolume, m_dExpansionVolume, m_dCupMass, m_dCupDensity, m_dReferenceVolume})
        NNumStored::WriteLE(os, d);
    NStored::WriteU8(os, m_bValid);
    for (std::uint32_t ul : m_aulBlock)
        NStored::WriteU32(os, ul);
    return os.good() ? 1 : 0;
}

double CCalVolumeResults::GetCupVolume() const
{
    return m_dCupMass / Density(m_dCupDensity);
}

SDateTime CCalVolumeResults::GetStartTime() const
{
    return SDateTime(static_cast<TTime64>(m_aulBlock[0]));
}

SDateTime CCalVolumeResults::GetEndTime() const
{
    return SDateTime(static_cast<TTime64>(m_aulBlock[1]));
}

UKynNumPurges CCalVolumeResults::GetPurges() const
{
    return UKynNumPurges(static_cast<unsigned short>(m_aulBlock[3]));
}

DKynFillPressure CCalVolumeResults::GetPurgeFillPressure() const
{
    return DKynFillPressure(WordFloat(m_aulBlock[4]));
}

UKynNumCycles CCalVolumeResults::GetCycles() const
{
    return UKynNumCycles(static_cast<unsigned short>(m_aulBlock[5]));
}

DKynFillPressure CCalVolumeResults::GetCycleFillPressure() const
{
    return DKynFillPressure(WordFloat(m_aulBlock[6]));
}

short CCalVolumeResults::GetEquilibrationMode() const
{
    return static_cast<short>(m_aulBlock[7]);
}

DKynEquilRate CCalVolumeResults::GetEquilibrationRate() const
{
    return DKynEquilRate(WordFloat(m_aulBlock[8]));
}

DKynEquilTime CCalVolumeResults::GetEquilibrationTime() const
{
    return DKynEquilTime(WordFloat(m_aulBlock[9]));
}

CCalVolumeSubset::CCalVolumeSubset(CCoordSubset* pParent, std::uint16_t uwType)
    : CCoordSubset(pParent), m_uwType(uwType)
{
}

// ---- the unit's calibration ----

CCalData::CCalData(SCalibration const& instrument, std::weak_ptr<CComOperFE> pOperFE,
                   std::shared_ptr<CInstConfig4170> pConfig, std::shared_ptr<CInstLog> pInstLog)
    : CCoordSubset(GetDocumentFileManager(), pConfig->GetCalFile(), eModeEdit, 1),
      CInstConfig4170CalData(*pConfig, nullptr), CInstConfigData(pConfig),
      m_wpOperFE(std::move(pOperFE)), m_pConfig(std::move(pConfig)), m_pInstLog(std::move(pInstLog))
{
    // Defaults come first, because nothing is loaded when the unit has no record. The parameter
    // pConfig has been moved from by now, so the body goes through m_pConfig.
    Clear();
    // A unit's first connection has no record yet: that is no error to show.
    ConnectAndLoadIfStored(*this);
    // Clear has set the unit's own serial, so this differs only after a record of another unit was
    // loaded.
    if (m_sSerial != m_pConfig->GetSerial())
    {
        Clear();
        CMsgBox().Show(CStr(FormatFromStringId(eOtherUnitText) % m_sSerial.Text()));
    }
    // Has to follow the load: the merge compares the instrument's time stamps with those of the
    // stored record.
    MergeInstrumentCalibration(instrument);
    Attach();
}

CCalData::~CCalData() = default;

void CCalData::Clear()
{
    m_sSerial = m_pConfig->GetSerial();
    m_Calibration = SCalibration();
    for (std::size_t ui = 0; ui < eInserts; ++ui)
        m_Calibration.Set(cfReferenceVolume, 1.0f, S::CupBase(ui));
    for (int i = 0; i < eInserts; ++i)
        m_asInsertName[static_cast<std::size_t>(i)] =
            DefaultInsertName(m_pConfig->GetNominalCellVolume(), i);
}

std::uint32_t CCalData::GetSize()
{
    // Sized from the configuration's serial, which is the one WriteBody writes, and not from
    // m_sSerial, which may have come out of a file.
    std::uint32_t ul = 1 + static_cast<std::uint32_t>(m_pConfig->GetSerial().GetStoredSize()) +
                       static_cast<std::uint32_t>(SCalibration::eSize);
    for (CStr const& s : m_asInsertName)
        ul += static_cast<std::uint32_t>(s.GetStoredSize());
    return ul;
}

std::int16_t CCalData::ReadBody(std::istream& is)
{
    // Read into locals and taken over only when the whole stream was good. The names depend on the
    // version: 1 stored none and gets the defaults, 2 stored fixed fields of eV2NameBytes, later
    // ones store strings.
    CStr sSerial;
    sSerial.Read(is);
    SCalibration calibration;
    is.read(reinterpret_cast<char*>(calibration.m_aubBytes), SCalibration::eSize);
    std::array<CStr, eInserts> asNames;
    std::uint8_t const ubVersion = GetStoredVersion();
    if (ubVersion == 1)
        for (int i = 0; i < eInserts; ++i)
            asNames[static_cast<std::size_t>(i)] =
                DefaultInsertName(m_pConfig->GetNominalCellVolume(), i);
    else if (ubVersion == 2)
        for (CStr& s : asNames)
        {
            char ac[eV2NameBytes] = {};
            is.read(ac, eV2NameBytes);
            // A name that fills its field has no closing zero, so the width bounds the search.
            std::size_t n = 0;
            while (n < eV2NameBytes && ac[n])
                ++n;
            s = CStr(FromAnsi(ac, n));
        }
    else
        for (CStr& s : asNames)
            s.Read(is);
    if (!is.good())
        return 0;
    m_sSerial = sSerial;
    m_Calibration = calibration;
    m_asInsertName = asNames;
    return 1;
}

std::int16_t CCalData::WriteBody(std::ostream& os)
{
    m_pConfig->GetSerial().Write(os);
    os.write(reinterpret_cast<char const*>(m_Calibration.m_aubBytes), SCalibration::eSize);
    for (CStr const& s : m_asInsertName)
        s.Write(os);
    return os.good() ? 1 : 0;
}

// For each stamped value the later time wins, and a tie changes nothing. With ours at 100 and
// theirs at 200 the instrument's value and time are taken; the other way round ours stays and is
// sent. One merge can set both flags, as each value is judged by itself.
void CCalData::MergeInstrumentCalibration(SCalibration const& instrument)
{
    bool fDesktopNewer = false;
    bool fInstrumentNewer = false;
    for (SStamped const& v : StampedValues())
    {
        std::int32_t const lTheirs = instrument.Get(v.m_Time, v.m_uiBase);
        std::int32_t const lOurs = m_Calibration.Get(v.m_Time, v.m_uiBase);
        if (lTheirs > lOurs)
        {
            m_Calibration.Set(v.m_Value, instrument.Get(v.m_Value, v.m_uiBase), v.m_uiBase);
            m_Calibration.Set(v.m_Time, lTheirs, v.m_uiBase);
            fInstrumentNewer = true;
        }
        else if (lTheirs < lOurs)
            fDesktopNewer = true;
    }
    for (std::size_t ui = 0; ui < eInserts; ++ui)
        for (std::size_t uiSpare : {20u, 24u})
        {
            // These two words of each insert have no entry in StampedValues, so the instrument's
            // are taken without comparison and raise neither flag.
            TWireField<std::uint32_t> const spare{uiSpare};
            m_Calibration.Set(spare, instrument.Get(spare, S::CupBase(ui)), S::CupBase(ui));
        }
    if (fDesktopNewer)
    {
        Announce(CStr(eDesktopNewerText));
        // Runs after the loop, so the instrument is sent the merged record and not one that would
        // undo its own newer values.
        SendCalibration();
    }
    if (fInstrumentNewer)
    {
        Announce(CStr(eInstrumentNewerText));
        SaveOwn();
    }
}

void CCalData::Announce(CStr const& sText)
{
    if (m_pInstLog)
        m_pInstLog->AddCalibrationEntry(SDateTime(), sText, true);
    CMsgBox().Post(sText, true);
}

void CCalData::SaveOwn()
{
    // An empty file name means the file the record is connected to.
    Save(CFileSpec());
    CommitIfWritable();
}

namespace
{
unsigned char UnitByte(CInstConfig4170 const& config)
{
    // Units count from 1 in the configuration and from 0 in the calls: unit 1 is sent as 0.
    return static_cast<unsigned char>(config.GetUnit() - 1);
}
} // namespace

void CCalData::SendCalibration()
{
    // The pointer is weak, so when its object has gone nothing is sent and the record here stays
    // as it is.
    if (auto pOperFE = m_wpOperFE.lock())
        pOperFE->SendCalibration(m_Calibration, UnitByte(*m_pConfig));
}

void CCalData::RequestCalibration()
{
    // Set before the request goes out, so that the flag is in place whenever the reply reaches
    // RcvCalibration.
    m_bCalibrationRequested = true;
    if (auto pOperFE = m_wpOperFE.lock())
        pOperFE->ReqCalibration(UnitByte(*m_pConfig), this);
}

void CCalData::ResetPressureCalibration()
{
    if (auto pOperFE = m_wpOperFE.lock())
        pOperFE->ResetPressureCalibration(UnitByte(*m_pConfig), this);
}

void CCalData::CalibratePressureScale(double dPressure)
{
    m_bPressureScalePending = true;
    m_dPressure = dPressure;
    if (auto pOperFE = m_wpOperFE.lock())
        pOperFE->CalibratePressureScale(static_cast<float>(dPressure), UnitByte(*m_pConfig), this);
}

void CCalData::CalibrateTemperatureOffset(double dTemperature)
{
    m_bTempOffsetPending = true;
    m_dTemperature = dTemperature;
    if (auto pOperFE = m_wpOperFE.lock())
        pOperFE->CalibrateTemperatureOffset(static_cast<float>(dTemperature), UnitByte(*m_pConfig),
                                            this);
}

// Each pending flag is settled against the old record, so m_Calibration must not be replaced until
// all five have been looked at. For the temperature offset and the pressure scale, an unchanged
// value and stamp mean the instrument refused; for the other three, no change simply means no
// message.
void CCalData::RcvCalibration(SCalibration const& reply)
{
    auto const announce = [this](CStr const& s) { Announce(s); };
    if (m_bTempOffsetPending)
    {
        m_bTempOffsetPending = false;
        if (SameStamped(reply, m_Calibration, S::cfTemperatureOffset, S::clTemperatureOffsetTime))
            announce(CStr(eTempOffsetRefusedText));
        else
            announce(CStr(FormatFromStringId(eTempOffsetText) %
                          DKynTemperature(m_dTemperature).GetTextWithUnit(0).Text()));
    }
    if (m_bCalibrationRequested)
    {
        m_bCalibrationRequested = false;
        if (!SameStamped(reply, m_Calibration, S::cfPressureOffset, S::clPressureOffsetTime))
            announce(CStr(ePressureOffsetText));
    }
    if (m_bPressureScalePending)
    {
        m_bPressureScalePending = false;
        if (SameStamped(reply, m_Calibration, S::cfPressureScale, S::clPressureScaleTime))
            announce(CStr(ePressureScaleRefusedText));
        else
            announce(CStr(FormatFromStringId(ePressureScaleText) %
                          DKynFillPressure(m_dPressure).GetTextWithUnit(0).Text()));
    }
    if (m_bZeroPending)
    {
        m_bZeroPending = false;
        std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(m_nZeroInsert));
        if (!SameStamped(reply, m_Calibration, S::cfCellVolume, S::clCellVolumeTime, uiBase))
            announce(CStr(eZeroVolumeText));
    }
    if (m_bScalePending)
    {
        m_bScalePending = false;
        std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(m_nScaleInsert));
        if (!SameStamped(reply, m_Calibration, S::cfCellVolume, S::clCellVolumeTime, uiBase) ||
            !SameStamped(reply, m_Calibration, S::cfExpansionVolume, S::clExpansionVolumeTime,
                         uiBase))
            announce(CStr(eVolumeChangeText));
    }
    // The reply does not carry the reference volumes: ours stay.
    SCalibration taken = reply;
    for (std::size_t ui = 0; ui < eInserts; ++ui)
        taken.Set(cfReferenceVolume, m_Calibration.Get(cfReferenceVolume, S::CupBase(ui)),
                  S::CupBase(ui));
    m_Calibration = taken;
    SaveOwn();
}

// Sends no request: the calibration is handed in, and RcvCalibration treats it like a reply.
// iInsert goes unchecked into CupBase and must name an existing insert.
void CCalData::TakeZeroVolumeCalibration(int iInsert, SCalibration const& calibration)
{
    m_bZeroPending = true;
    m_nZeroInsert = iInsert;
    RcvCalibration(calibration);
}

void CCalData::TakeScaleCalibration(int iInsert, SCalibration const& calibration)
{
    m_bScalePending = true;
    m_nScaleInsert = iInsert;
    // The standard of this run is the insert's reference volume from now on.
    float const fReference =
        calibration.Get(cfReferenceVolume, S::CupBase(static_cast<std::size_t>(iInsert)));
    // RcvCalibration puts the old reference volumes back, so the new one is set afterwards and
    // needs a second save.
    RcvCalibration(calibration);
    m_Calibration.Set(cfReferenceVolume, fReference, S::CupBase(static_cast<std::size_t>(iInsert)));
    SaveOwn();
}

void CCalData::SetCellVolumes(int iInsert, double dCell, double dExpansion, double dReference)
{
    auto const lNow = static_cast<std::int32_t>(SDateTime().GetTime());
    std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(iInsert));
    m_Calibration.Set(S::cfCellVolume, static_cast<float>(dCell), uiBase);
    // Both volumes get the same current time, so they outrank older instrument values in the next
    // merge and are sent again if this sending does not arrive.
    m_Calibration.Set(S::clCellVolumeTime, lNow, uiBase);
    m_Calibration.Set(S::cfExpansionVolume, static_cast<float>(dExpansion), uiBase);
    m_Calibration.Set(S::clExpansionVolumeTime, lNow, uiBase);
    m_Calibration.Set(cfReferenceVolume, static_cast<float>(dReference), uiBase);
    SendCalibration();
    Announce(CStr(eVolumeChangeText));
    SaveOwn();
}

void CCalData::StoreResults(std::uint16_t uwType, int iInsert, CCalVolumeResults const& results)
{
    if (iInsert < 0 || iInsert >= eInserts)
        return;
    // Each kind of run steps by 2 per insert: insert 2 uses the kind's type + 4. SaveToFile and
    // LoadResults use the same sum.
    CCalVolumeSubset part(this, static_cast<std::uint16_t>(uwType + 2 * iInsert));
    // The insert's first run of the kind adds its part to the file.
    ConnectAndLoadIfStored(part);
    // Whatever was loaded is replaced as a whole, so an insert keeps only its latest run of a
    // kind.
    part.GetResults() = results;
    part.Save(CFileSpec());
    CommitIfWritable();
}

void CCalData::StoreScaleResults(int iInsert, CCalVolumeResults const& results)
{
    StoreResults(CCalVolumeSubset::eScaleType, iInsert, results);
}

void CCalData::StoreZeroResults(int iInsert, CCalVolumeResults const& results)
{
    StoreResults(CCalVolumeSubset::eZeroType, iInsert, results);
}

namespace
{
void LoadResults(CCalData& data, std::uint16_t uwType, int iInsert, CCalVolumeResults& results)
{
    // Reset first, so an insert out of range or without a stored run yields a fresh object and not
    // the caller's old data.
    results = CCalVolumeResults();
    if (iInsert < 0 || iInsert >= CCalData::eInserts)
        return;
    CCalVolumeSubset part(&data, static_cast<std::uint16_t>(uwType + 2 * iInsert));
    if (ConnectAndLoadIfStored(part))
        results = part.GetResults();
}
} // namespace

void LoadScaleResults(CCalData& data, int iInsert, CCalVolumeResults& results)
{
    LoadResults(data, CCalVolumeSubset::eScaleType, iInsert, results);
}

void LoadZeroResults(CCalData& data, int iInsert, CCalVolumeResults& results)
{
    LoadResults(data, CCalVolumeSubset::eZeroType, iInsert, results);
}

void CCalData::Load(CFileSpec const& file)
{
    // The pushed state lets an unreadable file or one from another unit be taken back. Each way
    // out pops it once, after any restore.
    PushUndo();
    if (LoadFrom(file, eModeReadOnly) == 0)
    {
        RestoreUndo();
        PopUndo();
        CMsgBox().Show(CStr(FormatFromStringId(eUnreadableText) % file.GetPath().Text()));
        return;
    }
    if (m_sSerial != m_pConfig->GetSerial())
    {
        RestoreUndo();
        PopUndo();
        CMsgBox().Show(CStr(FormatFromStringId(eOtherUnitText) % m_sSerial.Text()));
        return;
    }
    PopUndo();
    // The loaded record goes to the instrument as well, without comparing time stamps.
    SendCalibration();
    if (Save(CFileSpec()) == 0)
        CMsgBox().Show(CStr(FormatFromStringId(eSaveFailedText) % GetFileSpec().GetPath().Text()));
    CommitIfWritable();
}

void CCalData::SaveToFile(CFileSpec const& file)
{
    // Save(file) can move the record to the new file, so its own file and mode are noted for the
    // way back.
    CFileSpec const own = GetFileSpec();
    int const iMode = GetOpenMode();
    // The runs' results go along: read from our own file before the record moves.
    std::vector<std::pair<std::uint16_t, CCalVolumeResults>> results;
    for (int i = 0; i < eInserts; ++i)
        for (std::uint16_t uwType : {CCalVolumeSubset::eZeroType, CCalVolumeSubset::eScaleType})
        {
            CCalVolumeResults r;
            LoadResults(*this, uwType, i, r);
            // A missing run adds a default result, so the new file gets a part for each insert and
            // kind.
            results.emplace_back(static_cast<std::uint16_t>(uwType + 2 * i), r);
        }
    if (Save(file) != 0)
    {
        for (auto const& [uwType, r] : results)
        {
            CCalVolumeSubset part(this, uwType);
            part.Connect();
            part.GetResults() = r;
            part.Save(CFileSpec());
        }
        CommitIfWritable();
        CMsgBox().Show(CStr(FormatFromStringId(eSavedText) % file.GetPath().Text() %
                            m_pConfig->GetTitle().Text()));
    }
    else
        CMsgBox().Show(CStr(FormatFromStringId(eSaveFailedText) % file.GetPath().Text()));
    // Checked after a failed save too; when the target is the record's own file there is nothing
    // to move back.
    if (GetFileSpec().GetPath() != own.GetPath())
        MoveToFile(own, iMode);
}

bool CCalData::IsValid() const
{
    // Looks at the unit-wide values only; volumes of inserts that were never calibrated do not
    // count against it.
    return m_Calibration.Get(S::clPressureOffsetTime) != 0 &&
           m_Calibration.Get(S::clPressureScaleTime) != 0 &&
           m_Calibration.Get(S::clTemperatureOffsetTime) != 0;
}

double CCalData::GetCellVolume(int iInsert) const
{
    return m_Calibration.Get(S::cfCellVolume, S::CupBase(static_cast<std::size_t>(iInsert)));
}

double CCalData::GetExpansionVolume(int iInsert) const
{
    return m_Calibration.Get(S::cfExpansionVolume, S::CupBase(static_cast<std::size_t>(iInsert)));
}

bool CCalData::GetCellVolume(int iInsert, double& dVolume, int& iTime) const
{
    std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(iInsert));
    dVolume = m_Calibration.Get(S::cfCellVolume, uiBase);
    iTime = m_Calibration.Get(S::clCellVolumeTime, uiBase);
    return iTime >= 1;
}

bool CCalData::GetExpansionVolume(int iInsert, double& dVolume, int& iTime) const
{
    std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(iInsert));
    dVolume = m_Calibration.Get(S::cfExpansionVolume, uiBase);
    iTime = m_Calibration.Get(S::clExpansionVolumeTime, uiBase);
    return iTime >= 1;
}

CStr const& CCalData::GetInsertName(int iInsert) const
{
    // Returned by reference, so the blank name must outlive the call.
    static CStr const s_sNone;
    return iInsert >= 0 && iInsert < eInserts ? m_asInsertName[static_cast<std::size_t>(iInsert)]
                                              : s_sNone;
}

CStr CCalData::GetCupLabel(int iInsert) const
{
    return GetInsertName(iInsert);
}

int CCalData::GetCupCount() const
{
    return InsertCountForNominalVolume(m_pConfig->GetNominalCellVolume());
}

void CCalData::OnConfigDialog(CVXFormDialog* pDialog)
{
    // Done before the null test, so OK and Cancel have a state to pop in either case.
    PushUndo();
    if (!pDialog)
        return;
    auto const addStatic = [pDialog](int iId, CStr const& sText, bool fShow = true)
    {
        auto* pField = new CVXStaticField(iId);
        CVXField* pListed = pDialog->AddField(pField).m_pField;
        // AddField returns the field that is listed, which may not be the new one; ours is then
        // deleted and the text goes to the listed field, if there is one.
        if (pListed != pField)
            delete pField;
        if (!pListed)
            return;
        pListed->SetText(sText);
        if (!fShow)
            pListed->Hide();
    };
    addStatic(eTempOffsetDateId,
              DateText(m_Calibration.Get(S::clTemperatureOffsetTime), eNeverCalibratedText));
    addStatic(ePressureOffsetDateId,
              DateText(m_Calibration.Get(S::clPressureOffsetTime), eNeverCalibratedText));
    addStatic(ePressureScaleDateId,
              DateText(m_Calibration.Get(S::clPressureScaleTime), eNeverCalibratedText));
    CStr const sUnits(CStr(eCubicCmText).Text() + L" " + CStr(eVolumeUnitsText).Text());
    int const iCount = GetCupCount();
    for (int i = 0; i < eInserts; ++i)
    {
        // Controls lie in rows of three ids, one column per insert: name at b - 3, cell volume,
        // its unit and date at b, b + 3 and b + 6, expansion volume likewise at b + 9, b + 12 and
        // b + 15. For i = 1 the name is eInsertBaseId - 2 and the cell volume's date eInsertBaseId
        // + 7.
        int const b = eInsertBaseId + i;
        if (i >= iCount)
        {
            for (int iId : {b - 3, b, b + 3, b + 6, b + 9, b + 12, b + 15})
                addStatic(iId, CStr(), false);
            continue;
        }
        // The field works on the record's own name, which is why Cancel has to restore the pushed
        // state.
        auto* pName = new CVXTextEditField(b - 3, &m_asInsertName[static_cast<std::size_t>(i)], 40);
        if (pDialog->AddField(pName).m_pField != pName)
            delete pName;
        std::size_t const uiBase = S::CupBase(static_cast<std::size_t>(i));
        if (std::int32_t const lTime = m_Calibration.Get(S::clCellVolumeTime, uiBase); lTime > 0)
        {
            addStatic(b, CStr(MakeFormat(L"%.4f") % m_Calibration.Get(S::cfCellVolume, uiBase)));
            addStatic(b + 6, DateText(lTime, eNeverCalibratedText));
            addStatic(b + 3, sUnits);
        }
        if (std::int32_t const lTime = m_Calibration.Get(S::clExpansionVolumeTime, uiBase);
            lTime > 0)
        {
            addStatic(b + 9,
                      CStr(MakeFormat(L"%.4f") % m_Calibration.Get(S::cfExpansionVolume, uiBase)));
            addStatic(b + 15, DateText(lTime, eNeverCalibratedText));
            addStatic(b + 12, sUnits);
        }
    }
}

void CCalData::OnConfigDialogOK()
{
    // A name typed as "10 cm3" is stored as "10 cm³".
    for (CStr& s : m_asInsertName)
        s.Replace(CStr(L"cm3"), CStr(L"cm\u00B3"));
    SaveOwn();
    PopUndo();
}

void CCalData::OnConfigDialogCancel()
{
    RestoreUndo();
    PopUndo();
}

void CCalData::WriteSummary(std::wostream& os) const
{
    float const s0 = m_pConfig->IsHighPressure() ? 3.2e-5f : 2.56e-6f;
    auto const date = [this](TWireField<std::int32_t> time)
    { return DateText(m_Calibration.Get(time), eSummaryNeverText); };
    WriteText(os, CStr(eSummaryPressureText));
    os << L"\r\n    ";
    // A stored offset of 635813 gives zero. At 735813 a high-pressure unit gets 100000 * 3.2e-5 =
    // 3.2, any other 0.256.
    DKynFillPressure const offset((m_Calibration.Get(S::cfPressureOffset) - 635813.0) * s0);
    WriteText(os, CStr(FormatFromStringId(eSummaryLineText) % date(S::clPressureOffsetTime).Text() %
                       offset.GetTextWithUnit(0).Text()));
    os << L"\r\n    ";
    // A stored scale equal to s0 gives 100.
    WriteText(os, CStr(FormatFromStringId(eSummaryScaleText) % date(S::clPressureScaleTime).Text() %
                       (m_Calibration.Get(S::cfPressureScale) * 100.0 / s0)));
    os << L"\r\n";
    WriteText(os, CStr(eSummaryTemperatureText));
    os << L"\r\n    ";
    // Likewise, 1427188 gives zero and 1437188 gives 10000 * 3.759e-4 = 3.759.
    DKynTemperature const temperature((m_Calibration.Get(S::cfTemperatureOffset) - 1427188.0) *
                                      3.759e-4);
    WriteText(os,
              CStr(FormatFromStringId(eSummaryLineText) % date(S::clTemperatureOffsetTime).Text() %
                   temperature.GetTextWithUnit(0).Text()));
    os << L"\r\n\r\n";
}
