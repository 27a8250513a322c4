// What the sample parts' editors share: whether the program has an editor's form, whether a
// host's form has a control, and the file combo that takes a part from another file.
#pragma once

class CContainer;
class CCoordSubset;
class CFileSelectComboField;
class CVXBaseView;

// Measured in the frame's window model (the current one without a window).
bool HasFormTemplate(CContainer* pFrame, int iTemplateId);
bool HasControl(CVXBaseView& view, int iControlId);
// The part is read from the file chosen in the combo; a file that cannot be read leaves the
// part as it was, shows its error and puts the part's name back in the combo. True when the
// part changed.
bool LoadPartFromCombo(CCoordSubset& part, CFileSelectComboField& combo);
