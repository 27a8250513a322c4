// CSelectSequenceView: the selection view of the sequence (form 30011): the list of sample
// files still to run, in order, with buttons to add files at the end or before the selected
// line, to clear, remove and open entries, and the wizard's pause check box. While one of
// the entries is open in an editing window the buttons are disabled; when that window
// closes, its entry's sample is opened again from its file.
//
// The sequence list belongs to the wizard; the view edits it and has the wizard save it
// after every change.
#pragma once

#include "analysiswizard.h"
#include "container.h"
#include "cstr.h"
#include "filespec.h"
#include "selectsamplesstate.h"

#include <memory>
#include <vector>

class CVXButtonField;
class CVXListBoxField;

class CSelectSequenceView : public CSelectSamplesStateView, public CContainer::CListener
{
public:
    enum : int
    {
        eTemplateId = 30011,
        eListId = 1476,
        eAddId = 2160,
        eInsertId = 2162,
        eClearId = 2163,
        eRemoveId = 2164,
        eOpenId = 2165,
        eCompactPathChars = 54
    };
    enum : unsigned int
    {
        eTextChooseTitle = 1613,
        eTextStatusRefused = 1518,
        eTextClearQuestion = 2568,
        eTextAlreadyListed = 2604
    };
    using TSequence = CAnalysisWizard::TSequence;

    CSelectSequenceView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                        std::shared_ptr<TSequence> pSequence);
    ~CSelectSequenceView() override;

    void OnDestroyHook() override;
    bool CanLeave() override;
    void Apply() override {}
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;
    void RefreshFields() override;
    // An editing window this view listens to goes.
    void OnFrameGoing(CContainer* pFrame) override;

    int OnAddAtEnd(zEvent* pEvent);
    int OnInsert(zEvent* pEvent);
    int OnClearAll(zEvent* pEvent);
    int OnRemove(zEvent* pEvent);
    int OnOpen(zEvent* pEvent);

    // What AddSamples does with the chosen files; the collected messages, which are shown
    // when there are any.
    CStr AddFiles(std::size_t uPosition, std::vector<CFileSpec> const& files);
    void RefreshList();
    void UpdateSequenceButtons();

    CVXListBoxField* GetList() const { return m_pList; }
    std::shared_ptr<TSequence> const& GetSequence() const { return m_pSequence; }

protected:
    // The file selector's choice; false when the user did not confirm.
    virtual bool ChooseFiles(std::vector<CFileSpec>& files);

private:
    void AddSamples(std::size_t uPosition);
    bool AnyEntryInWindow() const;
    std::size_t SelectedLine();

    [[maybe_unused]] CVXViewFrame* m_pParent;
    std::shared_ptr<TSequence> m_pSequence;
    CVXListBoxField* m_pList = nullptr;
    CVXButtonField* m_pAddButton = nullptr;
    CVXButtonField* m_pInsertButton = nullptr;
    CVXButtonField* m_pClearButton = nullptr;
    CVXButtonField* m_pRemoveButton = nullptr;
    CVXButtonField* m_pOpenButton = nullptr;
    CContainer* m_pClosing = nullptr; // the editing window that is going, while it goes
};
