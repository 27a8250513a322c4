// CollectedDataBase: the head of a run's collected data, a child part of its sample
// document. It keeps who and what ran the analysis and when (unit number and serial text,
// start and end of the run, the signed-in user), a code shown as a letter, a flag word and a
// few values it only keeps and stores. The run's cycles and results come with the derived
// collected data of the instrument.
//
// One writer at a time owns the segment: an editing or running copy refuses another's claim
// (request kind 7), and a copy whose claim was refused, at binding or when it writes, merges
// the stored data into its own before it writes (MergeStoredAndWrite).
//
// Stored form (little-endian): the record's version byte 1, then the body:
//
//   u8 0xE0, u16 body version (written 4)        (a body without 0xE0 is version 1)
//   u8 code; u16 unit number
//   u16 auxiliary value; CStr text 1; CStr header text              (version 2 on)
//   serial: CStr (version 2 on), else 24 narrow bytes
//   CStr user                                                       (version 4 on)
//   u16 flag; SDateTime start, SDateTime end (18 bytes each)
//   u64 value; SDateTime third time stamp                           (version 3 on)
//
// A field the body version lacks takes its default; a body version above 4 reads as 4.
#pragma once

#include "coordsubset.h"
#include "datetime.h"

#include <cstdint>
#include <iosfwd>

class CollectedDataBase : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eBaseVersion = 4,
        eStoredMark = 0xE0,
        eSerialBytesV1 = 24,
        // The fixed fields and the record's version byte.
        eFixedStoredBytes = 73,
        eDefaultType = 1405
    };
    enum : std::int32_t
    {
        eKindSegmentWritten = 7,
        eKindReadAgain = 9,
        eModeRun = 5,
        eModeReread = 7
    };

    // A part of the sample document pParent; the claim on its segment is made when the part
    // is bound to its file (OnLoaded), since only then does it have a key.
    explicit CollectedDataBase(CCoordSubset* pParent, std::uint16_t uwType = eDefaultType);
    // A top-level client of the file at path on the hub (a second copy of the stored data).
    CollectedDataBase(CFileManager* pHub, CFileSpec const& path, int iMode, std::uint16_t uwType);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwType); }
    // Every field back to its default; the refusal at binding stays.
    void Clear() override;
    std::uint32_t GetSize() override { return GetStoredSize(); }
    std::int16_t ReadBody(std::istream& is) override { return ReadHead(is); }
    std::int16_t WriteBody(std::ostream& os) override { return WriteHead(os); }
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    // Claims the target's key first; false when the key cannot be formed or the write fails.
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void OnLoaded() override;

    // The write used when another copy holds the segment: the derived data read what is
    // stored, merge it into their own and write. The head alone has nothing to merge.
    virtual std::int16_t MergeStoredAndWrite(CSubsetFile* pFile);
    // Cycles the run stored; the head keeps none.
    virtual std::uint32_t GetAnalysisCycleCount() const { return 0; }

    std::uint32_t GetStoredSize() const;
    // The code as a printable letter: 32-126 as it is, below 32 'A' + code, from 127 'Z'.
    wchar_t GetLetter() const;

    std::uint8_t GetCode() const { return m_cCode; }
    void SetCode(std::uint8_t ub) { m_cCode = ub; }
    std::uint16_t GetUnit() const { return m_nUnit; }
    void SetUnit(std::uint16_t uw) { m_nUnit = uw; }
    std::uint16_t GetAux() const { return m_nAux; }
    void SetAux(std::uint16_t uw) { m_nAux = uw; }
    CStr const& GetText1() const { return m_sText1; }
    void SetText1(CStr const& s) { m_sText1 = s; }
    // The label of the second identification cell of the instrument's report headers.
    CStr const& GetHeaderText() const { return m_sHeaderText; }
    void SetHeaderText(CStr const& s) { m_sHeaderText = s; }
    CStr const& GetSerial() const { return m_sSerial; }
    void SetSerial(CStr const& s) { m_sSerial = s; }
    // The signed-in user who started the run; filled only while sign-in is required.
    CStr const& GetUser() const { return m_sUser; }
    void SetUser(CStr const& s) { m_sUser = s; }
    std::uint16_t GetFlag() const { return m_nFlag; }
    void SetFlag(std::uint16_t uw) { m_nFlag = uw; }
    std::uint64_t GetValue8() const { return m_nValue8; }
    void SetValue8(std::uint64_t ull) { m_nValue8 = ull; }
    SDateTime const& GetStartTime() const { return m_StartTime; }
    SDateTime const& GetEndTime() const { return m_EndTime; }
    SDateTime const& GetTime3() const { return m_Time3; }
    // A time value is taken as local time.
    void SetStartTime(TTime64 t) { m_StartTime.SetTime(t); }
    void SetEndTime(TTime64 t) { m_EndTime.SetTime(t); }
    void SetStartTime(SDateTime const& t) { m_StartTime = t; }
    void SetEndTime(SDateTime const& t) { m_EndTime = t; }
    void SetTime3(SDateTime const& t) { m_Time3 = t; }
    // Date and time of the stamp; empty for a stamp before 1971 (not set).
    CStr GetStartTimeText() const;
    CStr GetEndTimeText() const;
    bool IsRefusedAtOpen() const { return m_fRefusedAtOpen; }

protected:
    // The head's part of the body, for the derived data's own body.
    std::int16_t ReadHead(std::istream& is);
    std::int16_t WriteHead(std::ostream& os) const;

private:
    std::uint16_t m_uwType;
    std::uint8_t m_cCode = 32;
    std::uint16_t m_nUnit = 0;
    std::uint16_t m_nAux = 0;
    CStr m_sText1;
    CStr m_sHeaderText;
    CStr m_sSerial;
    CStr m_sUser;
    std::uint16_t m_nFlag = 0;
    SDateTime m_StartTime;
    SDateTime m_EndTime;
    std::uint64_t m_nValue8 = 0;
    SDateTime m_Time3;
    bool m_fRefusedAtOpen = false;
};

// A writer's claim (request kind 7) on the segment of a part in a target file, for the parts
// that a running analysis writes while other copies of the document are open. The part is
// connected to the target's key for the claim's lifetime unless the key is its own.
class CSegmentClaim
{
public:
    CSegmentClaim(CCoordSubset& part, CSubsetFile const& target);
    ~CSegmentClaim();
    CSegmentClaim(CSegmentClaim const&) = delete;
    CSegmentClaim& operator=(CSegmentClaim const&) = delete;

    // The empty key when the part has no hub or the target no path.
    SSubsetKey const& GetKey() const { return m_Key; }
    bool IsOwnKey() const { return m_fOwn; }
    // False when another copy refuses.
    bool Ask();

private:
    CCoordSubset& m_Part;
    SSubsetKey m_Key;
    bool m_fOwn = false;
};
