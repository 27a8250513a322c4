// The three user parameters every sample, default sample and method carries: free numbers
// the operator names and fills in. A hidden parameter is neither offered for values nor
// printed. The sample information holds the list; the list owns its entries.
//
// Stored form of a parameter (u8 version 2, little-endian):
//
//   0  u8   version 2
//   1  ...  name, CStr stored form (version 1: 16 narrow bytes, up to the first zero)
//   .  f64  value
//   .  u16  hidden flag (0 in use)
//
// The list is a TDynamicTableDC of them (u8 1, u16 count, u16 0, default element, entries)
// that always keeps three entries, whatever count a file states.
#pragma once

class CSubEditor;
class CVXBaseView;

#include "cstr.h"
#include "dynamictable.h"

class CUserParameter : public CDataContainer
{
public:
    enum : unsigned int
    {
        eTextDefaultName = 1677,
        eNameBytesV1 = 16
    };

    CUserParameter();
    CUserParameter(CUserParameter const& other);
    CUserParameter& operator=(CUserParameter const& other);
    ~CUserParameter() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    CStr const& GetName() const { return m_sName; }
    void SetName(CStr const& s) { m_sName = s; }
    double GetValue() const { return m_dValue; }
    void SetValue(double d) { m_dValue = d; }
    bool IsHidden() const { return m_uwHidden != 0; }
    std::uint16_t GetHiddenFlag() const { return m_uwHidden; }
    void SetHiddenFlag(std::uint16_t uw) { m_uwHidden = uw; }

    // The member-description registration reaches the fields by position.
    CStr m_sName;
    double m_dValue = 0.0;
    std::uint16_t m_uwHidden = 1;
};

// The smallest stored parameter: the version byte, an empty name, value and flag.
template <> struct TStoredSizeTraits<CUserParameter>
{
    static constexpr std::uint32_t ms_ulMinimum = 18;
};

class CUserParameterList : public TDynamicTableDC<CUserParameter>
{
public:
    enum : std::uint16_t
    {
        eCount = 3
    };

    // Three entries equal to the default parameter.
    CUserParameterList();

    // Only three entries are ever kept; any other count leaves the list as it is.
    std::uint16_t SetCount(std::uint16_t n) override;
    std::int16_t ReadBody(std::istream& is) override;
    // Each entry cleared and numbered "<text 1677> 1" to "... 3"; the default element stays.
    void Clear() override;
    std::uint8_t GetVersion() override { return 1; }

    // The entries, for the member descriptions.
    auto begin() const { return m_Elements.begin(); }
    auto end() const { return m_Elements.end(); }

    // Entry i, or the default element when the list is short.
    CUserParameter& GetParameter(unsigned int i);
    CUserParameter const& GetParameter(unsigned int i) const;

    // The sub-editor of the three parameters on the owner's form, registered with the owner
    // (which owns it and its fields): the editable form where the form has the hide boxes
    // (2190), else the value form; null without the name controls (2184).
    CSubEditor* CreateSubEditor(CVXBaseView* pOwner);
    CSubEditor* CreateEditableSubEditor(CVXBaseView* pOwner);
    CSubEditor* CreateValueSubEditor(CVXBaseView* pOwner);
    // The names into the label controls; each parameter's controls shown while it is in use.
    void ShowParameterLabels(CVXBaseView* pOwner);
};
