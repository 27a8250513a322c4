// CollectedDataBase: the head of a run's collected data, a child part of its sample
// document. It keeps what every run shares (the unit and its serial text, the start and end
// of the run, a code shown as a letter, a flag word) and the hub rule that one writer at a
// time owns the segment: an editing or running copy refuses another's claim (request kind 7)
// and a copy whose claim was refused merges the stored data into its own before it writes.
// The run's cycles and results come with the derived collected data of the instrument.
//
// Stored form of the head (little-endian), first in the collected data's body:
//
//   u8 0xE0, u16 base version (4)
//   u8 code; u16 unit number; u16 second number                     (second: version 2 on)
//   CStr first text, CStr second text                               (version 2 on)
//   CStr serial text of the unit          (a body without 0xE0 is version 1: 24 narrow bytes)
//   CStr fourth text                                                (version 4 on)
//   u16 flag word; SDateTime start, SDateTime end (18 bytes each)
//   u64 value; SDateTime third time stamp                           (version 3 on)
//
// A version-1 body has no 0xE0 and no base version: it begins with the code.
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
        eKindReadAgain = 9
    };

    // A part of the sample document pParent; the claim on its segment is made when the part
    // is bound to its file (OnLoaded), since only then does it have a key.
    explicit CollectedDataBase(CCoordSubset* pParent, std::uint16_t uwType = eDefaultType);
    // A top-level client of the file at path on the hub (a second copy of the stored data).
    CollectedDataBase(CFileManager* pHub, CFileSpec const& path, int iMode, std::uint16_t uwType);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwType); }
    void Clear() override;
    std::uint32_t GetSize() override { return GetStoredSize(); }
    std::int16_t ReadBody(std::istream& is) override { return ReadHead(is); }
    std::int16_t WriteBody(std::ostream& os) override { return WriteHead(os); }
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void OnLoaded() override;

    // The write used when another copy refused the claim: the derived data read what is
    // stored, merge it into their own and write. The head alone has nothing to merge.
    virtual std::int16_t MergeStoredAndWrite(CSubsetFile* pFile);
    // Cycles the run stored; the head keeps none.
    virtual std::uint32_t GetAnalysisCycleCount() const { return 0; }

    std::uint32_t GetStoredSize() const;
    // The code as a printable letter.
    wchar_t GetLetter() const;

    std::uint8_t GetCode() const { return m_ubCode; }
    void SetCode(std::uint8_t ub) { m_ubCode = ub; }
    std::uint16_t GetUnitNumber() const { return m_uwUnit; }
    void SetUnitNumber(std::uint16_t uw) { m_uwUnit = uw; }
    std::uint16_t GetSecondNumber() const { return m_uwSecondNumber; }
    void SetSecondNumber(std::uint16_t uw) { m_uwSecondNumber = uw; }
    CStr const& GetFirstText() const { return m_sFirstText; }
    void SetFirstText(CStr const& s) { m_sFirstText = s; }
    CStr const& GetSecondText() const { return m_sSecondText; }
    void SetSecondText(CStr const& s) { m_sSecondText = s; }
    CStr const& GetSerialText() const { return m_sSerialText; }
    void SetSerialText(CStr const& s) { m_sSerialText = s; }
    CStr const& GetFourthText() const { return m_sFourthText; }
    void SetFourthText(CStr const& s) { m_sFourthText = s; }
    std::uint16_t GetFlagWord() const { return m_uwFlags; }
    void SetFlagWord(std::uint16_t uw) { m_uwFlags = uw; }
    std::uint64_t GetValue() const { return m_ullValue; }
    void SetValue(std::uint64_t ull) { m_ullValue = ull; }
    SDateTime const& GetStartTime() const { return m_Start; }
    SDateTime const& GetEndTime() const { return m_End; }
    SDateTime const& GetThirdTime() const { return m_Third; }
    void SetStartTime(SDateTime const& t) { m_Start = t; }
    void SetEndTime(SDateTime const& t) { m_End = t; }
    void SetThirdTime(SDateTime const& t) { m_Third = t; }
    // Date and time of the stamp; empty when it is not set.
    CStr GetStartTimeText() const;
    CStr GetEndTimeText() const;
    bool IsRefusalPending() const { return m_fRefusalPending; }

protected:
    // The head's part of the body, for the derived data's own body.
    std::int16_t ReadHead(std::istream& is);
    std::int16_t WriteHead(std::ostream& os) const;

private:
    // Asks the other copies of the key whether this one may write; false on a refusal.
    bool Claim(SSubsetKey const& key);

    std::uint16_t m_uwType;
    std::uint8_t m_ubCode = 32;
    std::uint16_t m_uwUnit = 0;
    std::uint16_t m_uwSecondNumber = 0;
    CStr m_sFirstText;
    CStr m_sSecondText;
    CStr m_sSerialText;
    CStr m_sFourthText;
    std::uint16_t m_uwFlags = 0;
    SDateTime m_Start;
    SDateTime m_End;
    std::uint64_t m_ullValue = 0;
    SDateTime m_Third;
    bool m_fRefusalPending = false;
};
