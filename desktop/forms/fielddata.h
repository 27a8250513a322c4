// CVXFieldData: how a check box or a radio group reaches the one member of a form's record it
// shows, as an int. CTypedFieldData<T> holds a pointer to a member of type T (bool, short,
// unsigned short, int, unsigned int or an enumeration; the record owns the member). Fields
// and the rules that read their value share the binding (shared_ptr).
//
// NVXActionField::SEnableIf: a rule that keeps another field of the same form enabled or
// disabled to match a check box or a radio group; the field holding the rule applies it.
#pragma once

#include <cstdint>
#include <type_traits>

class CVXFieldData
{
public:
    virtual ~CVXFieldData() = default;
    virtual void Set(int iValue) = 0;
    virtual int Get() = 0;
};

template <class T> class CTypedFieldData : public CVXFieldData
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, short> ||
                      std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
                      std::is_same_v<T, unsigned int> || std::is_enum_v<T>,
                  "a bool, 16- or 32-bit integer or enumeration member");

public:
    explicit CTypedFieldData(T* pMember) : m_pMember(pMember) {}

    // Any non-zero value is true; 16-bit members keep the low 16 bits.
    void Set(int iValue) override
    {
        if constexpr (std::is_same_v<T, bool>)
            *m_pMember = iValue != 0;
        else if constexpr (std::is_enum_v<T>)
            *m_pMember = static_cast<T>(static_cast<std::underlying_type_t<T>>(
                sizeof(T) == 2 ? static_cast<std::uint16_t>(iValue) : iValue));
        else
            *m_pMember = static_cast<T>(iValue);
    }
    // Widened: signed for short; zero-extended for unsigned 16-bit members, bool and 16-bit
    // enumerations.
    int Get() override
    {
        if constexpr (std::is_same_v<T, bool>)
            return *m_pMember ? 1 : 0;
        else if constexpr (std::is_enum_v<T>)
            return sizeof(T) == 2
                       ? static_cast<int>(static_cast<std::uint16_t>(
                             static_cast<std::underlying_type_t<T>>(*m_pMember)))
                       : static_cast<int>(static_cast<std::underlying_type_t<T>>(*m_pMember));
        else
            return static_cast<int>(*m_pMember);
    }

private:
    T* m_pMember;
};

namespace NVXActionField
{
struct SEnableIf
{
    // What a rule says of its target now.
    enum ECode : int
    {
        eEnableHolds = 0, // enable
        eEnableFails = 1, // disable
        eDisableHolds = 2,
        eDisableFails = 3 // enable
    };
    virtual ~SEnableIf() = default;
    virtual int Evaluate() = 0;

    static int Code(bool fEnables, bool fHolds)
    {
        if (fEnables)
            return fHolds ? eEnableHolds : eEnableFails;
        return fHolds ? eDisableHolds : eDisableFails;
    }
    static bool Enables(int iCode) { return iCode == eEnableHolds || iCode == eDisableFails; }
};
} // namespace NVXActionField
