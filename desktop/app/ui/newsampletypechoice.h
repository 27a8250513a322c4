// CNewSampleTypeChoice: asks which main document type a new or opened file is, one icon
// button per candidate (template 1371 has places for five). It ends with OK as soon as a
// button is pressed; the chosen type stays 0 when the user cancels.
#pragma once

#include "formdialog.h"

#include <cstdint>
#include <vector>

class CNewSampleTypeChoice : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1371,
        eFirstPlaceholder = 100,
        eMaxCandidates = 5,
        eCaptionText = 2928
    };

    CNewSampleTypeChoice(bool fWithCaption, std::vector<std::uint16_t>* pTypes);
    ~CNewSampleTypeChoice() override;

    bool BindFields() override;
    std::uint16_t GetChosenType() const { return m_nChosenType; }

    // The icon and text id of a type's button; {0, 0} for a type without one.
    struct SButtonLook
    {
        unsigned int m_uIconId;
        unsigned int m_uTextId;
    };
    static SButtonLook GetButtonLook(std::uint16_t uwType);

private:
    int OnTypeButton(zEvent* pEvent);

    std::uint16_t m_nChosenType = 0;
    std::vector<std::uint16_t>* m_pTypes;
    bool m_fWithCaption;
};
