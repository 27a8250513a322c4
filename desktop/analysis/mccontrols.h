// The pieces of a manual-control schematic: valves, chambers, pipes and readouts placed on a
// grid of 8 x 8 pixel cells. A kind is made once as a prototype; the grid parser clones it at
// every place its key appears. Bitmap pieces draw from monochrome strips of the resource
// module, coloured by their state.
#pragma once

#include "cstr.h"
#include "windc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMenu;
class CManualControlViewBase;
struct SBitmapResource;

struct SMCSize
{
    int m_cx = 0;
    int m_cy = 0;
    bool operator==(SMCSize const&) const = default;
};

// Base of everything placed on the schematic. The defaults make an inert piece: no menu action, no
// drawing, no key and no clone. Coordinates are pixels from the schematic's origin.
class CMCControl
{
public:
    CMCControl(bool fSelectable, unsigned int uMenuId, unsigned int uCursorId);
    // Must be virtual, since the graph deletes its controls through this type.
    virtual ~CMCControl() = default;
    CMCControl(CMCControl const&) = delete;
    CMCControl& operator=(CMCControl const&) = delete;

    virtual unsigned int GetMenuId() const { return m_uMenuId; }
    virtual void PrepareMenu(CMenu&) const {}
    virtual unsigned int GetCursorId() const { return m_uCursorId; }
    virtual bool HitTest(SPoint pt) const;
    virtual bool DrawsOwnFocus() const { return false; }
    virtual SPoint GetPosition() const { return m_ptPos; }
    virtual SMCSize GetSize() const { return m_size; }
    // The graph sorts ascending, so lower values come earlier in the control list; equal ones keep
    // their order in the grid.
    virtual int GetDrawOrder() const { return 0; }
    // Sorts the tab list the same way; ties follow the order of the control list.
    virtual int GetTabOrder() const { return 0; }
    virtual void SetPosition(int x, int y) { m_ptPos = SPoint{x, y}; }
    virtual void SetSize(int cx, int cy) { m_size = SMCSize{cx, cy}; }
    virtual int SetFocus();
    virtual int KillFocus();
    virtual void OnKey(unsigned int, bool /*fAlt*/, bool /*fControl*/) {}
    virtual void Activate(CManualControlViewBase*) {}
    virtual void OnCommand(unsigned int, CManualControlViewBase*) {}
    virtual void Draw(IDeviceContext&) {}
    virtual void DrawMask(IDeviceContext&) {}
    virtual void DrawDisabled(IDeviceContext&) {}
    virtual char GetKey() const { return 0; }
    // When true, the parser takes the character after the key as part of this control and does not
    // read it as a key.
    virtual bool TakesSuffix() const { return false; }
    // The caller owns the result. Null means nothing is placed for the key.
    virtual CMCControl* Clone(SPoint, char) const { return nullptr; }

    bool IsSelectable() const { return m_fSelectable; }
    bool IsFocused() const { return m_fFocused; }
    bool IsEnabled() const { return m_fEnabled; }
    void Enable(bool fEnable) { m_fEnabled = fEnable; }
    bool IsArmed() const { return m_fArmed; }
    void SetArmed(bool fArmed) { m_fArmed = fArmed; }

protected:
    // Decides at parse time whether the control enters the tab list; m_fEnabled is checked later,
    // at each move of the focus.
    bool m_fSelectable;
    unsigned int m_uMenuId;
    unsigned int m_uCursorId;
    bool m_fFocused = false;
    bool m_fEnabled = true;
    bool m_fArmed = false;
    SPoint m_ptPos;
    SMCSize m_size;
};

// Bitmaps by id, loaded on the first draw and kept while any control of the id lives.
class CMCBitmapCache
{
public:
    // Calls must pair with Release; the entry goes when the count falls to 0.
    static void AddUse(unsigned int uId);
    static void Release(unsigned int uId);
    // Null when the module has no such bitmap.
    static SBitmapResource const* Get(unsigned int uId);
    static unsigned int UseCount(unsigned int uId);
    static bool IsLoaded(unsigned int uId);

private:
    struct SEntry
    {
        // Not owned: dropping the entry does not free the resource.
        SBitmapResource const* m_pBitmap = nullptr;
        // Tells a bitmap not yet looked up from one looked up and not found; m_pBitmap is null in
        // both cases.
        bool m_fLoaded = false;
        unsigned int m_uUses = 0;
    };
    static std::map<unsigned int, SEntry>& Entries();
};

// A control drawn from a strip whose columns are the frames, then the mask if there is one, then
// the overlays. A strip with two rows has the focused picture in the second. Being made with two
// rows is also what makes the control selectable.
class CMCCtrlBitmap : public CMCControl
{
public:
    CMCCtrlBitmap(unsigned int uBitmapId, unsigned int uFrames, bool fTwoRows,
                  unsigned int uMenuId = 0, unsigned int uCursorId = 0, bool fHasMask = false,
                  unsigned int nOverlays = 0);
    ~CMCCtrlBitmap() override;

    bool DrawsOwnFocus() const override { return true; }
    void Draw(IDeviceContext& dc) override;
    void DrawMask(IDeviceContext& dc) override;
    char GetKey() const override { return m_cKey; }
    bool TakesSuffix() const override { return m_fIndexed || !m_acOrientKeys.empty(); }
    CMCControl* Clone(SPoint pt, char cSuffix) const override;

    // The state is the column of the frame drawn. It is not checked here, so it must stay below
    // the number of frames.
    virtual void SetState(unsigned int uState) { m_uState = uState; }
    virtual unsigned int GetState() const { return m_uState; }
    virtual CMCControl* FindIndexed(unsigned int uIndex);
    virtual void SetColour(TColorRef cr) { m_crColour = cr; }
    // Virtual so that a control can derive its colour from its state, as the valve does, and not
    // use m_crColour.
    virtual TColorRef GetColour() const { return m_crColour; }
    virtual bool IsOverlayLit(unsigned int) const { return false; }
    virtual TColorRef GetOverlayColour(unsigned int) const { return 0; }

    void SetKey(char cKey) { m_cKey = cKey; }
    // One character per frame, in frame order. A string that is not empty also makes the control
    // take a suffix.
    void SetOrientationKeys(std::string const& sKeys) { m_acOrientKeys = sKeys; }
    void SetIndexed(bool fIndexed) { m_fIndexed = fIndexed; }
    unsigned int GetIndex() const { return m_uIndex; }
    unsigned int GetBitmapId() const { return m_uBitmapId; }
    // Next member of the ring, which holds a prototype and its indexed clones; a control alone in
    // its ring returns itself.
    CMCCtrlBitmap* RingNext() const { return m_pRingNext; }

    // Whether the memory surface that every bitmap control draws through exists.
    static bool HasSharedDC();
    static unsigned int IndexOfSuffix(char cSuffix);

protected:
    // Position, size, index and ring, and the initial frame, as the grid point and suffix
    // give them; the last step of every Clone.
    void CopyToClone(CMCCtrlBitmap& clone, SPoint pt, char cSuffix) const;

private:
    bool Prepare(SBitmapResource const*& pBitmap);
    void Blit(IDeviceContext& dc, SBitmapResource const& bitmap, unsigned int uColumn,
              unsigned int uRop) const;

    unsigned int m_uBitmapId;
    // Starts at 0, and a clone does not inherit the prototype's value.
    unsigned int m_uState = 0;
    unsigned int m_uFrames;
    bool m_fHasMask;
    TColorRef m_crColour = 0xFFFFFF;
    char m_cKey = 0;
    unsigned int m_nOverlays;
    bool m_fTwoRows;
    // Circular and without null: a new control points to itself both ways. The links do not own.
    CMCCtrlBitmap* m_pRingNext;
    CMCCtrlBitmap* m_pRingPrev;
    // 0xFFFF means no index, as on a prototype or after a suffix that is neither digit nor letter.
    unsigned int m_uIndex = 0xFFFF;
    bool m_fIndexed = false;
    std::string m_acOrientKeys;
};

class CMCCtrlText : public CMCCtrlBitmap
{
public:
    CMCCtrlText(SMCSize size, char cKey, unsigned int uFormat);
    void Draw(IDeviceContext& dc) override;
    void DrawDisabled(IDeviceContext& dc) override;
    CMCControl* Clone(SPoint pt, char cSuffix) const override;

    void SetText(CStr const& sText) { m_sText = sText; }
    // False, and nothing changed, when the text is the same.
    bool SetTextIfChanged(CStr const& sText);
    CStr const& GetText() const { return m_sText; }

private:
    // The size given at construction, handed to clones, so a later SetSize on the prototype does
    // not reach them.
    SMCSize m_sizeProto;
    unsigned int m_uFormat;
    CStr m_sText;
};

// A readout inside a frame of one or more black outlines, its text centred vertically.
class CMCCtrlBorderText : public CMCCtrlBitmap
{
public:
    CMCCtrlBorderText(SMCSize size, SPoint ptInner, unsigned int nLines, unsigned int uHorizontal,
                      char cKey, unsigned int uFurther);
    void Draw(IDeviceContext& dc) override;
    void DrawDisabled(IDeviceContext& dc) override;
    CMCControl* Clone(SPoint pt, char cSuffix) const override;

    void SetText(CStr const& sText) { m_sText = sText; }
    bool SetTextIfChanged(CStr const& sText);
    CStr const& GetText() const { return m_sText; }

private:
    SMCSize m_sizeProto;
    // Insets the frame from the control's rectangle: x on the left and right, y at the top.
    SPoint m_ptInner;
    unsigned int m_nLines;
    unsigned int m_uHorizontal;
    unsigned int m_uFurther;
    CStr m_sText;
};

enum EManualValveCommand : unsigned int
{
    eIdValveOpen = 3540,
    eIdValveClose = 3541,
    eIdValveAux = 3542
};

// A selectable two-frame valve: state 0 is closed and 1 is open. Mouse, key and menu actions end
// in Open, Close or AuxAction, so a derived class changes the behaviour by overriding these.
class CMCCtrlValve : public CMCCtrlBitmap
{
public:
    CMCCtrlValve(bool fVertical, bool fAltMenu, char cKey);

    void PrepareMenu(CMenu& menu) const override;
    void OnKey(unsigned int uKey, bool fAlt, bool fControl) override;
    void Activate(CManualControlViewBase* pView) override;
    void OnCommand(unsigned int uId, CManualControlViewBase* pView) override;
    void Draw(IDeviceContext& dc) override;
    CMCControl* Clone(SPoint pt, char cSuffix) const override;
    TColorRef GetColour() const override;

    // Here the picture changes at once. An override that only sends a request must leave the state
    // alone until the change is reported through SetState.
    virtual void Open() { SetState(1); }
    virtual void Close() { SetState(0); }
    virtual void AuxAction() {}
    virtual SPoint GetLabelOffset() const;

    void SetLabel(CStr const& sLabel) { m_sLabel = sLabel; }

protected:
    bool m_fVertical;
    bool m_fAltMenu;
    // When empty, the valve shows its index: "F1" in the grid is labelled 1.
    CStr m_sLabel;
};

class CMCCtrlChamber : public CMCCtrlBitmap
{
public:
    CMCCtrlChamber(unsigned int uBitmapId, char cKey);
};

// The dialog font the schematic's texts are drawn in.
SFontDesc ManualControlFont();
