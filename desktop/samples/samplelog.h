// CSampleLog: the log of a sample document, a child part stored as segment 705 of the
// sample's file: time-stamped texts, oldest first. So far the part keeps the entries it read
// as the bytes they are stored in and appends new entries after them; the log's list, its
// observers and its report table come with the run (the entries' own form is below).
//
// Stored form after the record's version byte (written 3, read 1 to 3), little-endian:
//
//   version 1: u16 word; u16 entry count n; n entries
//   version 2: u16 word; u16 count of further segments that hold the entries
//   version 3: u16 word; u32 entry count n; n entries
//   entry:     SDateTime (18 bytes); the text in CStr's stored form
//
// The entries of a version-2 log lie in further segments that this part does not read; it
// keeps such a log as it is and adds nothing to it.
#pragma once

#include "coordsubset.h"
#include "datetime.h"

#include <cstdint>
#include <string>
#include <vector>

class CSampleLog : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eLogType = 705,
        eWrittenVersion = 3,
        eEntryTimeBytes = 18
    };
    enum : unsigned int
    {
        eTitleText = 3313,
        eSignInTitleText = 3724
    };

    // A part of the sample document pParent; bound and read by its holder.
    explicit CSampleLog(CCoordSubset* pParent);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eLogType); }
    // A log whose entries lie in further segments is written back as it was read.
    std::uint8_t GetVersion() override { return m_uwPartCount != 0 ? 2 : eWrittenVersion; }
    std::int16_t CanReadVersion(std::uint8_t ubVersion) override
    {
        return ubVersion <= eWrittenVersion ? 1 : 0;
    }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // Adds an entry unless the text is empty; false when none was added (also for a log
    // whose entries lie in further segments).
    bool AddItem(SDateTime const& time, CStr const& sText);
    std::uint32_t GetItemCount() const { return m_ulCount; }
    std::uint16_t GetWord() const { return m_uwWord; }
    // Whether entries can be added: the log's entries are in its own segment.
    bool CanAdd() const { return m_uwPartCount == 0; }
    // The user's comment, asked for by the run's comment prompt; false when none was added
    // (no prompt installed yet, cancelled, or a log that takes nothing).
    bool AddUserComment();
    using TUserCommentPrompt = bool (*)(CSampleLog& log);
    static void SetUserCommentPrompt(TUserCommentPrompt pfn);

private:
    std::uint16_t m_uwWord = 0;
    std::uint16_t m_uwPartCount = 0;
    std::uint32_t m_ulCount = 0;
    std::string m_sEntries; // the entries as stored
};

// The title of the log's table and heading: text 3724 while sign-in is required, else 3313.
unsigned int SampleLogTitleId();
