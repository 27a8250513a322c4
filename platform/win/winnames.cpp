/*
 * Turns a message number into a readable name. MessageName looks in its own table first, then asks
 * the list, up-down and date picker lookups in turn, and the first that knows the number decides.
 * A number still unnamed is tried as a reflected message, for which the function calls itself with
 * the base taken off, and in the end it is written as hexadecimal. Nothing is kept between calls,
 * so they may come in any order.
 */
#include "datetimepicker.h"
#include "winlistbase.h"
#include "wintab.h"
#include "wintooltip.h"
#include "winupdown.h"

#include <cstdio>

// Returns a string of its own, because the reflected and hexadecimal forms are put together at run
// time.
std::string MessageName(unsigned int uMsg)
{
    struct SName
    {
        unsigned int m_uMsg;
        char const* m_pszName;
    };
    // Built once and never changed. Each row gives a constant as value and as text, and nothing
    // ties the two together, so a rename has to touch both.
    static SName const s_aNames[] = {
        {eWmNull, "eWmNull"},
        {eWmCreate, "eWmCreate"},
        {eWmDestroy, "eWmDestroy"},
        {eWmMove, "eWmMove"},
        {eWmSize, "eWmSize"},
        {eWmActivate, "eWmActivate"},
        {eWmSetFocus, "eWmSetFocus"},
        {eWmKillFocus, "eWmKillFocus"},
        {eWmEnable, "eWmEnable"},
        {eWmSetRedraw, "eWmSetRedraw"},
        {eWmSetText, "eWmSetText"},
        {eWmGetTextLength, "eWmGetTextLength"},
        {eWmPaint, "eWmPaint"},
        {eWmClose, "eWmClose"},
        {eWmShowWindow, "eWmShowWindow"},
        {eWmCancelMode, "eWmCancelMode"},
        {eWmGetMinMaxInfo, "eWmGetMinMaxInfo"},
        {eWmDrawItem, "eWmDrawItem"},
        {eWmMeasureItem, "eWmMeasureItem"},
        {eWmVKeyToItem, "eWmVKeyToItem"},
        {eWmNotify, "eWmNotify"},
        {eWmSetFont, "eWmSetFont"},
        {eWmGetFont, "eWmGetFont"},
        {eWmNcDestroy, "eWmNcDestroy"},
        {eWmGetDlgCode, "eWmGetDlgCode"},
        {eWmKeyDown, "eWmKeyDown"},
        {eWmKeyUp, "eWmKeyUp"},
        {eWmChar, "eWmChar"},
        {eWmSysKeyDown, "eWmSysKeyDown"},
        {eWmSysKeyUp, "eWmSysKeyUp"},
        {eWmSysChar, "eWmSysChar"},
        {eWmInitDialog, "eWmInitDialog"},
        {eWmCommand, "eWmCommand"},
        {eWmSysCommand, "eWmSysCommand"},
        {eWmTimer, "eWmTimer"},
        {eWmInitMenu, "eWmInitMenu"},
        {eWmInitMenuPopup, "eWmInitMenuPopup"},
        {eWmMenuSelect, "eWmMenuSelect"},
        {eWmCtlColor, "eWmCtlColor"},
        {eWmMouseMove, "eWmMouseMove"},
        {eWmLButtonDown, "eWmLButtonDown"},
        {eWmLButtonUp, "eWmLButtonUp"},
        {eWmLButtonDblClk, "eWmLButtonDblClk"},
        {eWmRButtonDown, "eWmRButtonDown"},
        {eWmRButtonUp, "eWmRButtonUp"},
        {eWmMouseWheel, "eWmMouseWheel"},
        {eWmCopy, "eWmCopy"},
        {eWmPaste, "eWmPaste"},
        {eEmGetSel, "eEmGetSel"},
        {eEmSetSel, "eEmSetSel"},
        {eEmScrollCaret, "eEmScrollCaret"},
        {eEmReplaceSel, "eEmReplaceSel"},
        {eEmLimitText, "eEmLimitText"},
        {eEmGetLimitText, "eEmGetLimitText"},
        {eEmSetReadOnly, "eEmSetReadOnly"},
        {eBmGetCheck, "eBmGetCheck"},
        {eBmSetCheck, "eBmSetCheck"},
        {eBmGetState, "eBmGetState"},
        {eBmClick, "eBmClick"},
        {eBmGetImage, "eBmGetImage"},
        {eBmSetImage, "eBmSetImage"},
        {eWmMouseLeave, "eWmMouseLeave"},
        {eTtmGetToolCount, "eTtmGetToolCount"},
        {eTtmAddToolW, "eTtmAddToolW"},
        {eTtmDelToolW, "eTtmDelToolW"},
        {eDmGetDefId, "eDmGetDefId"},
        {eSbSimple, "eSbSimple"},
        {eSbSetText, "eSbSetText"},
        {eWmEraseBkgnd, "eWmEraseBkgnd"},
        {eWmNcActivate, "eWmNcActivate"},
        {eWmNcMouseMove, "eWmNcMouseMove"},
        {eWmNcLButtonDown, "eWmNcLButtonDown"},
        {eWmNcLButtonUp, "eWmNcLButtonUp"},
        {eWmNcLButtonDblClk, "eWmNcLButtonDblClk"},
        {eWmHScroll, "eWmHScroll"},
        {eWmVScroll, "eWmVScroll"},
        {eWmMouseMove, "eWmMouseMove"},
        {eWmLButtonDblClk, "eWmLButtonDblClk"},
        {eWmMouseWheel, "eWmMouseWheel"},
        {eWmMdiCreate, "eWmMdiCreate"},
        {eWmMdiDestroy, "eWmMdiDestroy"},
        {eWmMdiActivate, "eWmMdiActivate"},
        {eWmMdiRestore, "eWmMdiRestore"},
        {eWmMdiNext, "eWmMdiNext"},
        {eWmMdiMaximize, "eWmMdiMaximize"},
        {eWmMdiGetActive, "eWmMdiGetActive"},
        {eTcmGetItemCount, "eTcmGetItemCount"},
        {eTcmDeleteItem, "eTcmDeleteItem"},
        {eTcmDeleteAllItems, "eTcmDeleteAllItems"},
        {eTcmGetItemRect, "eTcmGetItemRect"},
        {eTcmGetCurSel, "eTcmGetCurSel"},
        {eTcmSetCurSel, "eTcmSetCurSel"},
        {eTcmHitTest, "eTcmHitTest"},
        {eTcmAdjustRect, "eTcmAdjustRect"},
        {eTcmSetItemSize, "eTcmSetItemSize"},
        {eTcmGetRowCount, "eTcmGetRowCount"},
        {eTcmGetCurFocus, "eTcmGetCurFocus"},
        {eTcmSetCurFocus, "eTcmSetCurFocus"},
        {eTcmGetItem, "eTcmGetItem"},
        {eTcmSetItem, "eTcmSetItem"},
        {eTcmInsertItem, "eTcmInsertItem"},
    };
    // A plain scan from the top: where two constants share a value, the earlier row gives the
    // name.
    for (SName const& n : s_aNames)
        if (n.m_uMsg == uMsg)
            return n.m_pszName;
    // Each of these three lookups answers null for a number it does not know, which passes the
    // question on to the next.
    if (char const* pszList = ListMessageName(uMsg))
        return pszList;
    if (char const* pszUpDown = UpDownMessageName(uMsg))
        return pszUpDown;
    if (char const* pszDate = DateTimePickMessageName(uMsg))
        return pszDate;
    // Reached once the direct lookups have failed, so a sum that has a name of its own keeps it.
    // The remainder lies below eWmUser: eWmReflect + eWmNotify comes back as
    // "eWmReflect+eWmNotify", and a remainder of 0x0123 without a name as "eWmReflect+0x0123".
    if (uMsg >= eWmReflect && uMsg < eWmReflect + eWmUser)
        return "eWmReflect+" + MessageName(uMsg - eWmReflect);
    // Room for "0x", the eight digits of a 32-bit number and the closing null: 11 of the 16
    // characters.
    char sz[16];
    // At least four digits, padded with zeros: 79 gives 0x004F, while 0x12345 keeps its five.
    std::snprintf(sz, sizeof sz, "0x%04X", uMsg);
    return sz;
}
