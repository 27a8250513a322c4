// Whether a form template exists for the parts' editors: a part opens its editor in a frame
// only when the program has the editor's form.
#pragma once

class CContainer;

// Measured in the frame's window model (the current one without a window).
bool HasFormTemplate(CContainer* pFrame, int iTemplateId);
