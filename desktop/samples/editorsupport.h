// What the sample parts' editors share: whether a host's form has a control, and the file
// combo that takes a part from another file.
#pragma once

class CCoordSubset;
class CStr;
class CFileSelectComboField;
class CVXBaseView;

bool HasControl(CVXBaseView& view, int iControlId);
// The combo of the files of one library group from which a part is taken; choosing a file
// alone marks nothing modified (the part's change does).
CFileSelectComboField* NewPartFileCombo(int iControlId, int iLibraryGroup, CStr const& sPattern,
                                        CStr* pCurrentFile, CStr const& sCreator);
// The part is read from the file chosen in the combo; a file that cannot be read leaves the
// part as it was (the document store shows why) and puts the part's name back in the combo.
// True when the part changed.
bool LoadPartFromCombo(CCoordSubset& part, CFileSelectComboField& combo);
// After a part was taken from another file: the document frame of an editor shows the new
// values on every page and is modified (a view without one: its own fields).
void RefreshAfterLoad(CVXBaseView& view);
